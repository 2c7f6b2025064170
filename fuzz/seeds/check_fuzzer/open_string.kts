A01: "ab
cd" Q ! ktbc-disable=x,
HK0 -K: "{SYS}"
PORT 96,"^A