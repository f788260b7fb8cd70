SET NOCOUNT ON; SET XACT_ABORT ON; BEGIN TRANSACTION;
/* Data of table kinds.db  */
SET IDENTITY_INSERT [kinds] ON;
INSERT INTO [kinds] ([ID], [Name], [Small], [Price], [Amount], [Ratio], [Flag], [Born], [At], [Stamp], [Notes], [Picture]) VALUES
  (1, N'plain', -32768, 1234.5, -12345678.1234, 0.1, 1, '1999-12-31', '23:59:58.999', '2001-02-03 04:05:06.007', N'memo text', 0x0001FF7F275C),
  (20, N'O''Brien "quoted" `tick` [bracket]', 0, 0, 0, -2.5e-07, 0, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', N'O''Brien "quoted" `tick` [bracket]', 0x),
  (30, N'x'');DROP TABLE x;--', 0, 0, 0, -2.5e-07, 0, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', N'x'');DROP TABLE x;--', 0x),
  (40, N'ends in a backslash\', 0, 0, 0, -2.5e-07, 0, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', N'ends in a backslash\', 0x),
  (50, N'first'+NCHAR(10)+N'\.'+NCHAR(10)+N'last', 0, 0, 0, -2.5e-07, 0, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', N'first'+NCHAR(10)+N'\.'+NCHAR(10)+N'last', 0x),
  (60, N'tab'+NCHAR(9)+N'here cr'+NCHAR(13)+N'lf'+NCHAR(10)+N' bell'+NCHAR(7)+N' esc'+NCHAR(27)+N' del', 0, 0, 0, -2.5e-07, 0, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', N'tab'+NCHAR(9)+N'here cr'+NCHAR(13)+N'lf'+NCHAR(10)+N' bell'+NCHAR(7)+N' esc'+NCHAR(27)+N' del', 0x),
  (70, N'Ærø – 東京 %s %d %%', 0, 0, 0, -2.5e-07, 0, '1000-01-01', '00:00:00.000', '9999-12-31 23:59:59.999', N'Ærø – 東京 %s %d %%', 0x),
  (7, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
SET IDENTITY_INSERT [kinds] OFF;

COMMIT;
