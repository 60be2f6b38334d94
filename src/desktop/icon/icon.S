/* The window icon, carried in the executable. */
#if defined(_WIN32)
  .section .rdata,"dr"
#else
  .section .rodata.corvane_icon,"a"
#endif
  .globl corvane_window_icon_begin
  .globl corvane_window_icon_end
corvane_window_icon_begin:
  .incbin CORVANE_ICON_FILE
corvane_window_icon_end:
#if defined(__ELF__)
  .section .note.GNU-stack,"",%progbits
#endif
