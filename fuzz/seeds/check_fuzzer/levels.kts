BASE H
A01+C: %1C "abc"
A02+A: %1C "1"
A03: %9C %1C
A04: "{\x9C}"
A05+S: "{F1}x"
A06+S+C: "a"
A07+C: "{F5}"
A08+S: "A"
A09: "a"   ! ktbc-disable=modifier-text, bogus-rule,unknown-command
