/* Code to create table blobs.db  */
    CREATE TABLE [blobs] (
      [Id] INT IDENTITY(1,1)  ,
      [Memo] NVARCHAR(MAX) NULL ,
      [Blob] VARBINARY(MAX) NULL ,
      [Fmt] VARBINARY(MAX) NULL ,
      [Ole] VARBINARY(MAX) NULL ,
      [Pic] VARBINARY(MAX) NULL ,
      [Raw] BINARY(8) NULL ,
      [Amount] FLOAT NULL ,
      [Count] INT NULL ,
      PRIMARY KEY ([Id])
   /* There are no referential integrity checks on this table */
      );  /* end with CreateTable */
      GO

/* Code to create table cust.db  */
    CREATE TABLE [cust] (
      [CustNo] INT NULL ,
      [Name] NVARCHAR(30) NOT NULL ,
      [CustName] NVARCHAR(30) NULL DEFAULT N'O''Hara',
      [Say "hi"] NVARCHAR(12) NULL ,
      [Rating] SMALLINT NULL DEFAULT 3,
      [Balance] DECIMAL(32,2) NULL ,
      [Since] DATE NULL DEFAULT '2024-01-31',
      [Active] BIT NULL DEFAULT 1,
      [Folder] NVARCHAR(20) NULL DEFAULT N'C:\temp\',
      PRIMARY KEY ([CustNo]),
      CHECK ((Say "hi">= N'a''b')),
      CHECK (((Rating >= 1) and (Rating <= 5))),
      CHECK ((Balance>= 0)),
      CHECK (((Since >= '2000-01-01') and (Since <= '2099-12-31'))),
      CHECK ((Folder<= N'z\'))
      );  /* end with CreateTable */
      GO

      CREATE INDEX [Rating] ON [cust] ([Rating]);
      GO

      CREATE INDEX [ByName] ON [cust] ([Name],[CustName]);
      GO

/* Code to create table orders.db  */
    CREATE TABLE [orders] (
      [CustNo] INT NULL ,
      [OrderNo] INT NULL ,
      [Total] DECIMAL(19,4) NULL ,
      [Placed] DATETIME2(3) NULL ,
      [At] TIME(3) NULL ,
      PRIMARY KEY ([CustNo],[OrderNo]),
      FOREIGN KEY ([CustNo]) REFERENCES [cust] ([CustNo]) ON DELETE NO ACTION ON UPDATE CASCADE,
      CHECK ((Total<= 99999.99))
      );  /* end with CreateTable */
      GO

/* Code to create table lines.db  */
    CREATE TABLE [lines] (
      [CustNo] INT NULL ,
      [OrderNo] INT NULL ,
      [LineNo] SMALLINT NULL ,
      [Qty] FLOAT NULL ,
      PRIMARY KEY ([CustNo],[OrderNo],[LineNo]),
      FOREIGN KEY ([CustNo],[OrderNo]) REFERENCES [orders] ([CustNo],[OrderNo]) ON DELETE NO ACTION ON UPDATE NO ACTION
      );  /* end with CreateTable */
      GO

