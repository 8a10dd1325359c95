-- The entity name after 'of' is a selected name: no other form parses.
configuration c2 of e(rtl) is
  for rtl
  end for;
end configuration;
