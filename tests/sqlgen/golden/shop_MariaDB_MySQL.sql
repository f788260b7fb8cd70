/* Code to create table blobs.db  */
    SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES'); SET SESSION innodb_strict_mode = OFF; CREATE TABLE `blobs` (
      `Id` INT NOT NULL AUTO_INCREMENT UNIQUE  ,
      `Memo` LONGTEXT CHARACTER SET utf8mb4 NULL ,
      `Blob` LONGBLOB NULL ,
      `Fmt` LONGBLOB NULL ,
      `Ole` LONGBLOB NULL ,
      `Pic` LONGBLOB NULL ,
      `Raw` BINARY(8) NULL ,
      `Amount` DOUBLE NULL ,
      `Count` INT NULL ,
      PRIMARY KEY (`Id`)
   /* There are no referential integrity checks on this table */
      );  /* end with CreateTable */
      

/* Code to create table cust.db  */
    SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES'); SET SESSION innodb_strict_mode = OFF; CREATE TABLE `cust` (
      `CustNo` INT NULL ,
      `Name` VARCHAR(30) CHARACTER SET utf8mb4 NOT NULL ,
      `CustName` VARCHAR(30) CHARACTER SET utf8mb4 NULL DEFAULT 'O''Hara',
      `Say "hi"` VARCHAR(12) CHARACTER SET utf8mb4 NULL ,
      `Rating` SMALLINT NULL DEFAULT 3,
      `Balance` DECIMAL(32,2) NULL ,
      `Since` DATE NULL DEFAULT '2024-01-31',
      `Active` BOOLEAN NULL DEFAULT TRUE,
      `Folder` VARCHAR(20) CHARACTER SET utf8mb4 NULL DEFAULT 'C:\temp\',
      PRIMARY KEY (`CustNo`),
      CHECK ((`Say "hi"`>= 'a''b')),
      CHECK (((`Rating` >= 1) and (`Rating` <= 5))),
      CHECK ((`Balance`>= 0)),
      CHECK (((`Since` >= '2000-01-01') and (`Since` <= '2099-12-31'))),
      CHECK ((`Folder`<= 'z\'))
      );  /* end with CreateTable */
      

      CREATE INDEX `cust_Rating` ON `cust` (`Rating`);
      

      CREATE INDEX `cust_ByName` ON `cust` (`Name`,`CustName`);
      

/* Code to create table orders.db  */
    SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES'); SET SESSION innodb_strict_mode = OFF; CREATE TABLE `orders` (
      `CustNo` INT NULL ,
      `OrderNo` INT NULL ,
      `Total` DECIMAL(19,4) NULL ,
      `Placed` DATETIME(3) NULL ,
      `At` TIME(3) NULL ,
      PRIMARY KEY (`CustNo`,`OrderNo`),
      FOREIGN KEY (`CustNo`) REFERENCES `cust` (`CustNo`) ON DELETE RESTRICT ON UPDATE CASCADE,
      CHECK ((`Total`<= 99999.99))
      );  /* end with CreateTable */
      

/* Code to create table lines.db  */
    SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES'); SET SESSION innodb_strict_mode = OFF; CREATE TABLE `lines` (
      `CustNo` INT NULL ,
      `OrderNo` INT NULL ,
      `LineNo` SMALLINT NULL ,
      `Qty` DOUBLE NULL ,
      PRIMARY KEY (`CustNo`,`OrderNo`,`LineNo`),
      FOREIGN KEY (`CustNo`,`OrderNo`) REFERENCES `orders` (`CustNo`,`OrderNo`) ON DELETE RESTRICT ON UPDATE RESTRICT
      );  /* end with CreateTable */
      

