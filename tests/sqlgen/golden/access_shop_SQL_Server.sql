/* Code to create table Customers  */
    CREATE TABLE [Customers] (
      [Id] INT NULL ,
      [Name] NVARCHAR(40) NULL ,
      [City] NVARCHAR(30) NULL ,
      PRIMARY KEY ([Id])
   /* There are no referential integrity checks on this table */
      );  /* end with CreateTable */
      GO

      EXEC sp_addextendedproperty @name = N'MS_Description', @value = N'People who buy', @level0type = N'SCHEMA', @level0name = N'dbo', @level1type = N'TABLE', @level1name = N'Customers';
      GO
      EXEC sp_addextendedproperty @name = N'MS_Description', @value = N'Full name, as it''s printed', @level0type = N'SCHEMA', @level0name = N'dbo', @level1type = N'TABLE', @level1name = N'Customers', @level2type = N'COLUMN', @level2name = N'Name';
      GO

/* Code to create table Orders  */
    CREATE TABLE [Orders] (
      [OrderId] INT NULL ,
      [CustomerId] INT NULL ,
      [Amount] FLOAT NULL ,
      PRIMARY KEY ([OrderId])
   /* There are no referential integrity checks on this table */
      );  /* end with CreateTable */
      GO

      EXEC sp_addextendedproperty @name = N'MS_Description', @value = N'Total in euros', @level0type = N'SCHEMA', @level0name = N'dbo', @level1type = N'TABLE', @level1name = N'Orders', @level2type = N'COLUMN', @level2name = N'Amount';
      GO

/* Code to create view Big orders */
      CREATE VIEW [Big orders] AS SELECT [Orders].[OrderId], [Orders].[Amount] FROM [Orders] WHERE ([Orders].[Amount] > 10);
      GO

/* Code to create view Customer orders */
      CREATE VIEW [Customer orders] AS SELECT [c].[Name] AS [Customer], [o].[Amount] FROM [Customers] [c] INNER JOIN [Orders] [o] ON [c].[Id] = [o].[CustomerId] WHERE ([c].[City] <> 'Nowhere''s');
      GO

/* View Orders of not created: it is a parameter query */
      /* Its SQL: SELECT * FROM Orders WHERE CustomerId = [Which customer] */

/* View Clear orders not created: it is a delete query, an action that changes data */
      /* Its SQL: DELETE Orders.* FROM Orders WHERE Amount < 1 */

/* View Shouted names not created: it calls the Access function UCase */
      /* Its SQL: SELECT UCase(Name) AS Shouted FROM Customers */

/* View Form pick not created: it reads a field of an open form or report */
      /* Its SQL: SELECT Name FROM Customers WHERE Id = Forms!Pick!CustomerId */

