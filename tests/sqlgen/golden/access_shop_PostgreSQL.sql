/* Code to create table Customers  */
    CREATE TABLE "Customers" (
      "Id" INTEGER NULL ,
      "Name" VARCHAR(40) NULL ,
      "City" VARCHAR(30) NULL ,
      PRIMARY KEY ("Id")
   /* There are no referential integrity checks on this table */
      );  /* end with CreateTable */
      

      COMMENT ON TABLE "Customers" IS 'People who buy';
      
      COMMENT ON COLUMN "Customers"."Name" IS 'Full name, as it''s printed';
      

/* Code to create table Orders  */
    CREATE TABLE "Orders" (
      "OrderId" INTEGER NULL ,
      "CustomerId" INTEGER NULL ,
      "Amount" DOUBLE PRECISION NULL ,
      PRIMARY KEY ("OrderId")
   /* There are no referential integrity checks on this table */
      );  /* end with CreateTable */
      

      COMMENT ON COLUMN "Orders"."Amount" IS 'Total in euros';
      

/* Code to create view Big orders */
      CREATE VIEW "Big orders" AS SELECT "Orders"."OrderId", "Orders"."Amount" FROM "Orders" WHERE ("Orders"."Amount" > 10);
      

/* Code to create view Customer orders */
      CREATE VIEW "Customer orders" AS SELECT "c"."Name" AS "Customer", "o"."Amount" FROM "Customers" "c" INNER JOIN "Orders" "o" ON "c"."Id" = "o"."CustomerId" WHERE ("c"."City" <> 'Nowhere''s');
      

/* View Orders of not created: it is a parameter query */
      /* Its SQL: SELECT * FROM Orders WHERE CustomerId = [Which customer] */

/* View Clear orders not created: it is a delete query, an action that changes data */
      /* Its SQL: DELETE Orders.* FROM Orders WHERE Amount < 1 */

/* View Shouted names not created: it calls the Access function UCase */
      /* Its SQL: SELECT UCase(Name) AS Shouted FROM Customers */

/* View Form pick not created: it reads a field of an open form or report */
      /* Its SQL: SELECT Name FROM Customers WHERE Id = Forms!Pick!CustomerId */

