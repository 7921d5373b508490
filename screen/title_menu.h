// The title menu's texts: the door's home screen, from which a caller
// picks a level, the instructions, the high scores or the way out.
#ifndef SCREEN_TITLE_MENU_H_
#define SCREEN_TITLE_MENU_H_

#include <string>
#include <vector>

// The name of level 1-8 as the menu shows it ("Beginner" to "Insane!");
// "" for any other level.
const char* levelName(int level);

// The menu's 14 texts in the order they are sent, one send each: title and
// credits, the eight levels, the prompt, the minutes left and the sysop.
std::vector<std::string> titleMenuTexts(const std::string& minutesLeft,
                                        const std::string& sysopFirstName,
                                        const std::string& sysopLastName);

// The sysop line's column for a name of nameLength characters (first name,
// blank, last name): the floor of 33 - nameLength / 2, negative for names
// over 66 characters.
int sysopLineColumn(int nameLength);
// The column as the sysop line's cursor sequence writes it: the last two
// characters of its numberText (" 9" for 9, "-1" for -1, "10" for -10).
std::string sysopColumnText(int column);

#endif  // SCREEN_TITLE_MENU_H_
