-- Package TEXTIO of library STD, VHDL-1993: reading and writing lines of text.
--
-- Declarations only. The file operations of TEXT (FILE_OPEN, FILE_CLOSE,
-- READ, WRITE, ENDFILE) and DEALLOCATE of LINE are implicit in their type
-- declarations and created by the analyser.

package TEXTIO is

  -- Types of text I/O.
  type LINE is access STRING;

  type TEXT is file of STRING;

  type SIDE is (RIGHT, LEFT);

  subtype WIDTH is NATURAL;

  -- Standard text files.
  file INPUT  : TEXT open READ_MODE is "STD_INPUT";

  file OUTPUT : TEXT open WRITE_MODE is "STD_OUTPUT";

  -- Input routines for the standard types.
  procedure READLINE (file F : TEXT; L : out LINE);

  procedure READ (L : inout LINE; VALUE : out BIT; GOOD : out BOOLEAN);
  procedure READ (L : inout LINE; VALUE : out BIT);

  procedure READ (L : inout LINE; VALUE : out BIT_VECTOR; GOOD : out BOOLEAN);
  procedure READ (L : inout LINE; VALUE : out BIT_VECTOR);

  procedure READ (L : inout LINE; VALUE : out BOOLEAN; GOOD : out BOOLEAN);
  procedure READ (L : inout LINE; VALUE : out BOOLEAN);

  procedure READ (L : inout LINE; VALUE : out CHARACTER; GOOD : out BOOLEAN);
  procedure READ (L : inout LINE; VALUE : out CHARACTER);

  procedure READ (L : inout LINE; VALUE : out INTEGER; GOOD : out BOOLEAN);
  procedure READ (L : inout LINE; VALUE : out INTEGER);

  procedure READ (L : inout LINE; VALUE : out REAL; GOOD : out BOOLEAN);
  procedure READ (L : inout LINE; VALUE : out REAL);

  procedure READ (L : inout LINE; VALUE : out STRING; GOOD : out BOOLEAN);
  procedure READ (L : inout LINE; VALUE : out STRING);

  procedure READ (L : inout LINE; VALUE : out TIME; GOOD : out BOOLEAN);
  procedure READ (L : inout LINE; VALUE : out TIME);

  -- Output routines for the standard types.
  procedure WRITELINE (file F : TEXT; L : inout LINE);

  procedure WRITE (L         : inout LINE;
                   VALUE     : in    BIT;
                   JUSTIFIED : in    SIDE  := RIGHT;
                   FIELD     : in    WIDTH := 0);

  procedure WRITE (L         : inout LINE;
                   VALUE     : in    BIT_VECTOR;
                   JUSTIFIED : in    SIDE  := RIGHT;
                   FIELD     : in    WIDTH := 0);

  procedure WRITE (L         : inout LINE;
                   VALUE     : in    BOOLEAN;
                   JUSTIFIED : in    SIDE  := RIGHT;
                   FIELD     : in    WIDTH := 0);

  procedure WRITE (L         : inout LINE;
                   VALUE     : in    CHARACTER;
                   JUSTIFIED : in    SIDE  := RIGHT;
                   FIELD     : in    WIDTH := 0);

  procedure WRITE (L         : inout LINE;
                   VALUE     : in    INTEGER;
                   JUSTIFIED : in    SIDE  := RIGHT;
                   FIELD     : in    WIDTH := 0);

  -- DIGITS = 0 writes VALUE in exponential form.
  procedure WRITE (L         : inout LINE;
                   VALUE     : in    REAL;
                   JUSTIFIED : in    SIDE    := RIGHT;
                   FIELD     : in    WIDTH   := 0;
                   DIGITS    : in    NATURAL := 0);

  procedure WRITE (L         : inout LINE;
                   VALUE     : in    STRING;
                   JUSTIFIED : in    SIDE  := RIGHT;
                   FIELD     : in    WIDTH := 0);

  procedure WRITE (L         : inout LINE;
                   VALUE     : in    TIME;
                   JUSTIFIED : in    SIDE  := RIGHT;
                   FIELD     : in    WIDTH := 0;
                   UNIT      : in    TIME  := ns);

end package TEXTIO;
