SET NAMES utf8mb4; SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES,PIPES_AS_CONCAT,NO_AUTO_VALUE_ON_ZERO'); CREATE TEMPORARY TABLE `orvinel_piece` (n INT, v LONGBLOB); START TRANSACTION;
/* Data of table kinds.db  */
INSERT INTO `kinds` (`ID`, `Name`, `Small`, `Price`, `Amount`, `Ratio`, `Flag`, `Born`, `At`, `Stamp`, `Notes`, `Picture`) VALUES
  (1, 'plain', -32768, 1234.5, -12345678.1234, 0.1, TRUE, '1999-12-31', '23:59:58.999', '2001-02-03 04:05:06.007', 'memo text', X'0001FF7F275C'),
  (20, 'O''Brien "quoted" `tick` [bracket]', 0, 0, 0, -2.5e-07, FALSE, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', 'O''Brien "quoted" `tick` [bracket]', X''),
  (30, 'x'');DROP TABLE x;--', 0, 0, 0, -2.5e-07, FALSE, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', 'x'');DROP TABLE x;--', X''),
  (40, 'ends in a backslash\', 0, 0, 0, -2.5e-07, FALSE, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', 'ends in a backslash\', X''),
  (50, _utf8mb4 X'66697273740A5C2E0A6C617374', 0, 0, 0, -2.5e-07, FALSE, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', _utf8mb4 X'66697273740A5C2E0A6C617374', X''),
  (60, _utf8mb4 X'74616209686572652063720D6C660A2062656C6C07206573631B2064656C7F', 0, 0, 0, -2.5e-07, FALSE, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', _utf8mb4 X'74616209686572652063720D6C660A2062656C6C07206573631B2064656C7F', X''),
  (70, 'Ærø – 東京 %s %d %%', 0, 0, 0, -2.5e-07, FALSE, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', 'Ærø – 東京 %s %d %%', X''),
  (7, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

COMMIT; DROP TEMPORARY TABLE `orvinel_piece`;
