A01+S: "100%"
A02+S: "Hello"   ! ktbc-disable=modifier-text, bogus-rule
A03+C: %1C "abc"
A04: "x"
A04: "y"
H01: "{F1}"
B01: "{SYS}"
HK1 -K: "{CTRL+F12}"
B02: "{CTRL+F12}"
B03: %9C %1C
PORT 96,"^A^B^C^D^E^F^G^H^I^J^K^L^M^N^O^P^Q^R^S^T^U^V"
FOO
A05: "a" Q
TYPE ELM
