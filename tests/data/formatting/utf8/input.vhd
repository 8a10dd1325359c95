-- © 2024 Jürgen Müller, 日本, 😀
entity \müller\ is
    generic (
        NAME: string := "Müller ©" -- € in a comment
  ) ;
/* Ångström */
end entity \müller\;
