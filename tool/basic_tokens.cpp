#include "basic_tokens.h"

namespace basic_tokens {

// The tables keep their rows of eight tokens, each row named by its first byte.
// clang-format off

// Each table holds the keywords of 0x80 to 0xFF, by the byte less 0x80; where
// a token has two spellings (GOTO, GO TO), the first is the one listed.

// N88-BASIC: one byte (0xFF leads the functions).
const char* const kN88OneByte[128] = {
    /* 80 */ nullptr, "END", "FOR", "NEXT", "DATA", "INPUT", "DIM", "READ",
    /* 88 */ "LET", "GOTO", "RUN", "IF", "RESTORE", "GOSUB", "RETURN", "REM",
    /* 90 */ "STOP", "PRINT", "CLEAR", "LIST", "NEW", "ON", "WAIT", "DEF",
    /* 98 */ "POKE", "CONT", "OUT", "LPRINT", "LLIST", "CONSOLE", "WIDTH", "ELSE",
    /* A0 */ "TRON", "TROFF", "SWAP", "ERASE", "EDIT", "ERROR", "RESUME", "DELETE",
    /* A8 */ "AUTO", "RENUM", "DEFSTR", "DEFINT", "DEFSNG", "DEFDBL", "LINE", "WHILE",
    /* B0 */ "WEND", "CALL", nullptr, nullptr, nullptr, "WRITE", "COMMON", "CHAIN",
    /* B8 */ "OPTION", "RANDOMIZE", "DSKO$", "OPEN", "FIELD", "GET", "PUT", "SET",
    /* C0 */ "CLOSE", "LOAD", "MERGE", "FILES", "NAME", "KILL", "LSET", "RSET",
    /* C8 */ "SAVE", "LFILES", "MON", "COLOR", "CIRCLE", "COPY", "CLS", "PSET",
    /* D0 */ "PRESET", "PAINT", "TERM", "SCREEN", "BLOAD", "BSAVE", "LOCATE", "BEEP",
    /* D8 */ "ROLL", "HELP", nullptr, "KANJI", "TO", "THEN", "TAB(", "STEP",
    /* E0 */ "USR", "FN", "SPC(", "NOT", "ERL", "ERR", "STRING$", "USING",
    /* E8 */ "INSTR", "'", "VARPTR", "ATTR$", "DSKI$", "SRQ", "OFF", "INKEY$",
    /* F0 */ ">", "=", "<", "+", "-", "*", "/", "^",
    /* F8 */ "AND", "OR", "XOR", "EQV", "IMP", "MOD", "\\", nullptr,
};

// N88-BASIC: 0xFF and a byte.
const char* const kN88Functions[128] = {
    /* 80 */ nullptr, "LEFT$", "RIGHT$", "MID$", "SGN", "INT", "ABS", "SQR",
    /* 88 */ "RND", "SIN", "LOG", "EXP", "COS", "TAN", "ATN", "FRE",
    /* 90 */ "INP", "POS", "LEN", "STR$", "VAL", "ASC", "CHR$", "PEEK",
    /* 98 */ "SPACE$", "OCT$", "HEX$", "LPOS", "CINT", "CSNG", "CDBL", "FIX",
    /* A0 */ "CVI", "CVS", "CVD", "EOF", "LOC", "LOF", "FPOS", "MKI$",
    /* A8 */ "MKS$", "MKD$", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* B0 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* B8 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* C0 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* C8 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* D0 */ "DSKF", "VIEW", "WINDOW", "POINT", "CSRLIN", "MAP", "SEARCH", "MOTOR",
    /* D8 */ "PEN", "DATE$", "COM", "KEY", "TIME$", "WBYTE", "RBYTE", "POLL",
    /* E0 */ "ISET", "IEEE", "IRESET", "STATUS", "CMD", nullptr, nullptr, nullptr,
    /* E8 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* F0 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* F8 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Hu-BASIC: one byte (0xFE and 0xFF lead two-byte tokens).
const char* const kHuOneByte[128] = {
    /* 80 */ "GOTO", "GOSUB", "GO", "RUN", "RETURN", "RESTORE", "RESUME", "LIST",
    /* 88 */ "LLIST", "DELETE", "RENUM", "AUTO", "EDIT", "FOR", "NEXT", "PRINT",
    /* 90 */ "LPRINT", "INPUT", "LINPUT", "IF", "DATA", "READ", "DIM", "REM",
    /* 98 */ "END", "STOP", "CONT", "CLS", "CLEAR", "ON", "LET", "NEW",
    /* A0 */ "POKE", "OFF", "WHILE", "WEND", "REPEAT", "UNTIL", nullptr, nullptr,
    /* A8 */ nullptr, "TRON", "TROFF", nullptr, nullptr, nullptr, "DEFINT", "DEFSNG",
    /* B0 */ "DEFDBL", "DEFSTR", "DEF", nullptr, "LOAD", "SAVE", "MERGE", "CHAIN",
    /* B8 */ "CONSOLE", "WIDTH", "OUT", "SEARCH", "WAIT", "PAUSE", "WRITE", "SWAP",
    /* C0 */ "ERASE", "ERROR", "ELSE", "CALL", "MON", "LOCATE", "SCREEN", "KEY",
    /* C8 */ nullptr, nullptr, "LABEL", "RANDOMIZE", "OPTION", "LINE", "OPEN", "CLOSE",
    /* D0 */ "SIZE", "FIELD", "GET", "PUT", "SET", "FILES", "LFILES", "DEVICE",
    /* D8 */ "NAME", "KILL", "LSET", "RSET", "INIT", "VDIM", "MAXFILES", nullptr,
    /* E0 */ "TO", "STEP", "THEN", "USING", "SUB", "BASE", "TAB", "SPC",
    /* E8 */ "EQV", "IMP", "XOR", "OR", "AND", "NOT", "><", "<>",
    /* F0 */ "=<", "<=", "=>", ">=", "=", ">", "<", "+",
    /* F8 */ "-", "MOD", "\\", "/", "*", "^", nullptr, nullptr,
};

// Hu-BASIC: 0xFE and a byte.
const char* const kHuFE[128] = {
    /* 80 */ "WINDOW", "PSET", "PRESET", "COLOR", "CIRCLE", "POLY", "PAINT", nullptr,
    /* 88 */ "POSITION", "PATTERN", "HCOPY", "PLAY", "SOUND", "BEEP", "PRW", "PALET",
    /* 90 */ "LAYER", "CANVAS", "CREV", "CFLASH", "CGEN", "CSIZE", "EJECT", "CSTOP",
    /* 98 */ "FAST", "REW", "APSS", "TVPW", "CHANNEL", "VOL", "CRT", "SCROLL",
    /* A0 */ "EFFECT", "GRAPH", "MUSIC", "TEMPO", "CURSOR", "VERIFY", "CLR", "LIMIT",
    /* A8 */ "KLIST", "ASK", "KBUF", "CLICK", "BOOT", "DEVI$", "DEVO$", nullptr,
    /* B0 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* B8 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* C0 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* C8 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* D0 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* D8 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* E0 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* E8 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* F0 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* F8 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Hu-BASIC: 0xFF and a byte.
const char* const kHuFF[128] = {
    /* 80 */ "INT", "ABS", "SIN", "COS", "TAN", "LOG", "EXP", "SQR",
    /* 88 */ "RND", "PEEK", "ATN", "SGN", "FRAC", "FIX", "PAI", "RAD",
    /* 90 */ "INP", "CDBL", "CSNG", "CINT", nullptr, "EOF", "FPOS", "LOC",
    /* 98 */ "LOF", "POS", "FAC", "SUM", "FRE", "LPOS", "STICK", "STRIG",
    /* A0 */ "CHR$", "STR$", "HEX$", "OCT$", "BIN$", "MKI$", "MKS$", "MKD$",
    /* A8 */ "SPACE$", "CGPAT$", "KANJI$", "ASC", "LEN", "VAL", "CVS", "CVD",
    /* B0 */ "CVI", "DEVF", nullptr, "ERR", "ERL", "CSRLIN", "STRPTR", "DTL",
    /* B8 */ nullptr, nullptr, "LEFT$", "RIGHT$", "MID$", "INKEY$", "INSTR", "HEXCHR$",
    /* C0 */ "MEM$", "SCRN$", "VARPTR", "STRING$", "TIME", "DAY$", "DATE$", "FN",
    /* C8 */ "USR", "CALC", nullptr, "ATTR$", "POINT", "CHARACTER$", "CMT", "MIRROR$",
    /* D0 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* D8 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* E0 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* E8 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* F0 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* F8 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// clang-format on

}  // namespace basic_tokens
