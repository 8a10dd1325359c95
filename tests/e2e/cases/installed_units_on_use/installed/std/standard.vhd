package STANDARD is
  type BOOLEAN is (FALSE, TRUE);
  type BIT is ('0', '1');
  type CHARACTER is (NUL, ' ', 'a');
  type SEVERITY_LEVEL is (NOTE, WARNING, ERROR, FAILURE);
  type INTEGER is range -2147483648 to 2147483647;
  type REAL is range -1.0E308 to 1.0E308;
  type TIME is range -9223372036854775807 to 9223372036854775807
    units
      fs;
    end units;
  subtype NATURAL is INTEGER range 0 to INTEGER'HIGH;
  type STRING is array (NATURAL range <>) of CHARACTER;
  type BOOLEAN_VECTOR is array (NATURAL range <>) of BOOLEAN;
  type BIT_VECTOR is array (NATURAL range <>) of BIT;
  type FILE_OPEN_KIND is (READ_MODE, WRITE_MODE, APPEND_MODE);
  type FILE_OPEN_STATUS is (OPEN_OK, STATUS_ERROR, NAME_ERROR, MODE_ERROR);
end package;
