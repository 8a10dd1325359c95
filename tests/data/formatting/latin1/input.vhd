-- Résumé of the café design © 2024, µs timing
package cafe_pkg is
    constant greeting: string := "Grüß Gott, ça va? ¿Sí?";
    constant degree: character := '°';
    constant last: character := 'ÿ'; -- ÿ is y with diaeresis
    /* block: naïve æsthetics */
    signal \größe\: integer;
    constant   spaced : string:="à la carte";
end package cafe_pkg;
