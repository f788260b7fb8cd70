SET client_encoding = 'UTF8'; SET standard_conforming_strings = on; BEGIN;
/* Data of table kinds.db  */
COPY "kinds" ("ID", "Name", "Small", "Price", "Amount", "Ratio", "Flag", "Born", "At", "Stamp", "Notes", "Picture") FROM stdin;
1	plain	-32768	1234.5	-12345678.1234	0.1	TRUE	1999-12-31	23:59:58.999	2001-02-03 04:05:06.007	memo text	\\x0001FF7F275C
20	O'Brien "quoted" `tick` [bracket]	0	0	0	-2.5e-07	FALSE	1000-01-01	00:00:00.000	9999-12-31 23:59:59.999	O'Brien "quoted" `tick` [bracket]	\\x
30	x');DROP TABLE x;--	0	0	0	-2.5e-07	FALSE	1000-01-01	00:00:00.000	9999-12-31 23:59:59.999	x');DROP TABLE x;--	\\x
40	ends in a backslash\\	0	0	0	-2.5e-07	FALSE	1000-01-01	00:00:00.000	9999-12-31 23:59:59.999	ends in a backslash\\	\\x
50	first\n\\.\nlast	0	0	0	-2.5e-07	FALSE	1000-01-01	00:00:00.000	9999-12-31 23:59:59.999	first\n\\.\nlast	\\x
60	tab\there cr\rlf\n bell esc del	0	0	0	-2.5e-07	FALSE	1000-01-01	00:00:00.000	9999-12-31 23:59:59.999	tab\there cr\rlf\n bell esc del	\\x
70	Ærø – 東京 %s %d %%	0	0	0	-2.5e-07	FALSE	1000-01-01	00:00:00.000	9999-12-31 23:59:59.999	Ærø – 東京 %s %d %%	\\x
7	\N	\N	\N	\N	\N	\N	\N	\N	\N	\N	\N
\.
ALTER TABLE "kinds" ALTER COLUMN "ID" RESTART WITH 71;

COMMIT;
