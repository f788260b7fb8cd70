/* Code to create table Customers  */
    SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES'); SET SESSION innodb_strict_mode = OFF; CREATE TABLE `Customers` (
      `Id` INT NULL ,
      `Name` VARCHAR(40) CHARACTER SET utf8mb4 NULL  COMMENT 'Full name, as it''s printed',
      `City` VARCHAR(30) CHARACTER SET utf8mb4 NULL ,
      PRIMARY KEY (`Id`)
   /* There are no referential integrity checks on this table */
      );  /* end with CreateTable */
      

      ALTER TABLE `Customers` COMMENT = 'People who buy';
      

/* Code to create table Orders  */
    SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES'); SET SESSION innodb_strict_mode = OFF; CREATE TABLE `Orders` (
      `OrderId` INT NULL ,
      `CustomerId` INT NULL ,
      `Amount` DOUBLE NULL  COMMENT 'Total in euros',
      PRIMARY KEY (`OrderId`)
   /* There are no referential integrity checks on this table */
      );  /* end with CreateTable */
      

/* Code to create view Big orders */
      CREATE VIEW `Big orders` AS SELECT `Orders`.`OrderId`, `Orders`.`Amount` FROM `Orders` WHERE (`Orders`.`Amount` > 10);
      

/* Code to create view Customer orders */
      CREATE VIEW `Customer orders` AS SELECT `c`.`Name` AS `Customer`, `o`.`Amount` FROM `Customers` `c` INNER JOIN `Orders` `o` ON `c`.`Id` = `o`.`CustomerId` WHERE (`c`.`City` <> 'Nowhere''s');
      

/* View Orders of not created: it is a parameter query */
      /* Its SQL: SELECT * FROM Orders WHERE CustomerId = [Which customer] */

/* View Clear orders not created: it is a delete query, an action that changes data */
      /* Its SQL: DELETE Orders.* FROM Orders WHERE Amount < 1 */

/* View Shouted names not created: it calls the Access function UCase */
      /* Its SQL: SELECT UCase(Name) AS Shouted FROM Customers */

/* View Form pick not created: it reads a field of an open form or report */
      /* Its SQL: SELECT Name FROM Customers WHERE Id = Forms!Pick!CustomerId */

