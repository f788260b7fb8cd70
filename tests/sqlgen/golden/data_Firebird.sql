RECREATE GLOBAL TEMPORARY TABLE "ORVINEL_PIECE" ("N" INTEGER, "V" BLOB SUB_TYPE BINARY) ON COMMIT PRESERVE ROWS; COMMIT;
/* Data of table kinds.db  */
INSERT INTO "kinds" ("ID", "Name", "Small", "Price", "Amount", "Ratio", "Flag", "Born", "At", "Stamp", "Notes", "Picture") VALUES (1, 'plain', -32768, 1234.5, -12345678.1234, 0.1, TRUE, '1999-12-31', '23:59:58.999', '2001-02-03 04:05:06.007', 'memo text', x'0001FF7F275C');
INSERT INTO "kinds" ("ID", "Name", "Small", "Price", "Amount", "Ratio", "Flag", "Born", "At", "Stamp", "Notes", "Picture") VALUES (20, 'O''Brien "quoted" `tick` [bracket]', 0, 0, 0, -2.5e-07, FALSE, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', 'O''Brien "quoted" `tick` [bracket]', x'');
INSERT INTO "kinds" ("ID", "Name", "Small", "Price", "Amount", "Ratio", "Flag", "Born", "At", "Stamp", "Notes", "Picture") VALUES (30, 'x'');DROP TABLE x;--', 0, 0, 0, -2.5e-07, FALSE, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', 'x'');DROP TABLE x;--', x'');
INSERT INTO "kinds" ("ID", "Name", "Small", "Price", "Amount", "Ratio", "Flag", "Born", "At", "Stamp", "Notes", "Picture") VALUES (40, 'ends in a backslash\', 0, 0, 0, -2.5e-07, FALSE, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', 'ends in a backslash\', x'');
INSERT INTO "kinds" ("ID", "Name", "Small", "Price", "Amount", "Ratio", "Flag", "Born", "At", "Stamp", "Notes", "Picture") VALUES (50, _UTF8 x'66697273740A5C2E0A6C617374', 0, 0, 0, -2.5e-07, FALSE, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', _UTF8 x'66697273740A5C2E0A6C617374', x'');
INSERT INTO "kinds" ("ID", "Name", "Small", "Price", "Amount", "Ratio", "Flag", "Born", "At", "Stamp", "Notes", "Picture") VALUES (60, _UTF8 x'74616209686572652063720D6C660A2062656C6C07206573631B2064656C7F', 0, 0, 0, -2.5e-07, FALSE, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', _UTF8 x'74616209686572652063720D6C660A2062656C6C07206573631B2064656C7F', x'');
INSERT INTO "kinds" ("ID", "Name", "Small", "Price", "Amount", "Ratio", "Flag", "Born", "At", "Stamp", "Notes", "Picture") VALUES (70, 'Ærø – 東京 %s %d %%', 0, 0, 0, -2.5e-07, FALSE, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', 'Ærø – 東京 %s %d %%', x'');
INSERT INTO "kinds" ("ID", "Name", "Small", "Price", "Amount", "Ratio", "Flag", "Born", "At", "Stamp", "Notes", "Picture") VALUES (7, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
COMMIT; ALTER TABLE "kinds" ALTER COLUMN "ID" RESTART WITH 70;

COMMIT; DROP TABLE "ORVINEL_PIECE"; COMMIT;
