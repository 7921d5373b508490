/* The door's code in the order a visit needs it. The door starts once a
   caller on every node, and the kernel maps a binary's code in blocks of
   up to 64 KiB around each page it runs: scattered through the whole text,
   a visit's few hundred kB of code would make nearly all of it resident.
   So the code a visit never runs goes after the rest: the sysop's commands
   (the league, the bulletins, --check, --init), libsodium, and the parts of
   the C and C++ libraries only they or nothing use (scanf, wide streams,
   floating-point conversions, message catalogues, dynamic loading, the
   demangler). The standard library's template code goes in a block of its
   own first, so a copy kept from a rare command's object stays with the
   visit's code.

   A name here that matches nothing costs nothing, and code placed here by
   mistake only costs memory, never behaviour: make bench's peak resident
   memory is the check. Appended to the linker's own script (INSERT). */
SECTIONS
{
  .text.shared :
  {
    *(.text._ZNSt* .text._ZNKSt* .text._ZSt* .text._ZNSa*)
    *(.text._ZN9__gnu_cxx* .text._ZNK9__gnu_cxx*)
  }
  .text.rare :
  {
    *libpelkorn_core.a:league_*.o(.text .text.*)
    *libpelkorn_core.a:snapshot.cc.o(.text .text.*)
    *libpelkorn_core.a:*_bulletin.cc.o(.text .text.*)
    *libpelkorn_core.a:check_report.cc.o(.text .text.*)
    *libpelkorn_core.a:init_command.cc.o(.text .text.*)
    *libpelkorn_core.a:score_command.cc.o(.text .text.*)
    *libsodium.a:*(.text .text.*)
    *libstdc++.a:cp-demangle.o(.text .text.*)
    *libc.a:*scanf*.o(.text .text.*)
    *libc.a:*wprintf*.o(.text .text.*)
    *libc.a:wfileops.o(.text .text.*)
    *libc.a:wgenops.o(.text .text.*)
    *libc.a:printf_fp*.o(.text .text.*)
    *libc.a:strto*_l.o(.text .text.*)
    *libc.a:gconv*.o(.text .text.*)
    *libc.a:*gettext*.o(.text .text.*)
    *libc.a:loadmsgcat.o(.text .text.*)
    *libc.a:plural*.o(.text .text.*)
    *libc.a:dl-open.o(.text .text.*)
    *libc.a:dl-close.o(.text .text.*)
    *libc.a:dl-deps.o(.text .text.*)
    *libc.a:dl-lookup.o(.text .text.*)
    *libc.a:dl-sym.o(.text .text.*)
    *libc.a:dl-version.o(.text .text.*)
    *libc.a:dl-trampoline.o(.text .text.*)
    *libc.a:dl-profile.o(.text .text.*)
    *libc.a:dl-printf.o(.text .text.*)
    *libc.a:dl-sysdep.o(.text .text.*)
    *libgcc.a:*tf3.o(.text .text.*)
  }
}
INSERT AFTER .text;
