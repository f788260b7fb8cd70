/* Code to create table blobs.db  */
    CREATE TABLE "blobs" (
      "Id" INTEGER  ,
      "Memo" TEXT NULL ,
      "Blob" BLOB NULL ,
      "Fmt" BLOB NULL ,
      "Ole" BLOB NULL ,
      "Pic" BLOB NULL ,
      "Raw" BLOB NULL ,
      "Amount" REAL NULL ,
      "Count" INTEGER NULL ,
      PRIMARY KEY ("Id")
   /* There are no referential integrity checks on this table */
      );  /* end with CreateTable */
      

/* Code to create table cust.db  */
    CREATE TABLE "cust" (
      "CustNo" INTEGER NULL ,
      "Name" VARCHAR(30) NOT NULL ,
      "CustName" VARCHAR(30) NULL DEFAULT 'O''Hara',
      "Say ""hi""" VARCHAR(12) NULL ,
      "Rating" SMALLINT NULL DEFAULT 3,
      "Balance" NUMERIC(32,2) NULL ,
      "Since" DATE NULL DEFAULT '2024-01-31',
      "Active" BOOLEAN NULL DEFAULT TRUE,
      "Folder" VARCHAR(20) NULL DEFAULT 'C:\temp\',
      PRIMARY KEY ("CustNo"),
      CHECK (("Say ""hi""">= 'a''b')),
      CHECK ((("Rating" >= 1) and ("Rating" <= 5))),
      CHECK (("Balance">= 0)),
      CHECK ((("Since" >= '2000-01-01') and ("Since" <= '2099-12-31'))),
      CHECK (("Folder"<= 'z\'))
      );  /* end with CreateTable */
      

      CREATE INDEX "cust_Rating" ON "cust" ("Rating");
      

      CREATE INDEX "cust_ByName" ON "cust" ("Name","CustName");
      

/* Code to create table orders.db  */
    CREATE TABLE "orders" (
      "CustNo" INTEGER NULL ,
      "OrderNo" INTEGER NULL ,
      "Total" NUMERIC(19,4) NULL ,
      "Placed" DATETIME NULL ,
      "At" TIME NULL ,
      PRIMARY KEY ("CustNo","OrderNo"),
      CONSTRAINT "OrderCust" FOREIGN KEY ("CustNo") REFERENCES "cust" ("CustNo") ON DELETE RESTRICT ON UPDATE CASCADE,
      CHECK (("Total"<= 99999.99))
      );  /* end with CreateTable */
      

/* Code to create table lines.db  */
    CREATE TABLE "lines" (
      "CustNo" INTEGER NULL ,
      "OrderNo" INTEGER NULL ,
      "LineNo" SMALLINT NULL ,
      "Qty" REAL NULL ,
      PRIMARY KEY ("CustNo","OrderNo","LineNo"),
      CONSTRAINT "LineOrder" FOREIGN KEY ("CustNo","OrderNo") REFERENCES "orders" ("CustNo","OrderNo") ON DELETE RESTRICT ON UPDATE RESTRICT
      );  /* end with CreateTable */
      

