-- Package ENV of library STD: control of the simulation from the design.

package ENV is

  -- Suspends the simulation; STATUS is handed to the host.
  procedure STOP (STATUS : INTEGER);
  procedure STOP;

  -- Ends the simulation; STATUS is handed to the host.
  procedure FINISH (STATUS : INTEGER);
  procedure FINISH;

  -- The resolution limit of TIME chosen for the simulation.
  function RESOLUTION_LIMIT return DELAY_LENGTH;

end package ENV;
