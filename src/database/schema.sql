-- Tervane database: tables, stored views and the rows a new database needs.
--
-- Types: keys are AUTOINCREMENT so a deleted key is never handed out again;
-- text(n) is VARCHAR(n) with a length check (SQLite itself would store any
-- length); yes/no is BOOLEAN holding 0/1; dates are ISO-8601 text
-- ("yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss") declared DATETIME, so that text
-- order is date order and strftime() reads them.
--
-- References are kept by the program, not by the engine: no foreign keys.
--
-- Switched-off rows (Active = 0): the list views show every row with its
-- flags as '+'/'-'. The money and balance views (PivotMaterial, PivotRasMat,
-- PayReport) count only rows that are switched on, like the summary view
-- does; in PivotMaterial a consumption row counts only while its supply is
-- on as well, so switching a supply off removes its whole balance instead of
-- leaving a negative rest. The timesheet statement counts every Tabel row
-- (Tabel has no flags).
--
-- Title in the object views is the object's stored Path; while a path has
-- not been written yet (null) the object's own Title stands in, so a row
-- never loses its object column.

-- Objects and their records ------------------------------------------------

CREATE TABLE ObjectTree (
  ID        INTEGER PRIMARY KEY AUTOINCREMENT,
  OwnerID   INTEGER DEFAULT 0,
  Type      SMALLINT DEFAULT 0,
  State     SMALLINT DEFAULT 0,
  Title     VARCHAR(100) CHECK (length(Title) <= 100),
  Path      VARCHAR(255) NULL CHECK (length(Path) <= 255)
);
CREATE INDEX ObjectTreeOwner ON ObjectTree (OwnerID);

CREATE TABLE Works (
  ID_Work        INTEGER PRIMARY KEY AUTOINCREMENT,
  IObject        INTEGER,
  Name_Work      VARCHAR(250) CHECK (length(Name_Work) <= 250),
  BeginDate      DATETIME,
  EndDate        DATETIME,
  PersonAmountU  DECIMAL(6,2),
  PersonAmountH  DECIMAL(6,2),
  UnitWhat       VARCHAR(25) CHECK (length(UnitWhat) <= 25),
  Units          DECIMAL(18,2),
  UnitPrice      DECIMAL(18,2),
  Summa          DECIMAL(18,2),
  ICurrency      INTEGER,
  Comments       VARCHAR(250) CHECK (length(Comments) <= 250),
  Active         BOOLEAN DEFAULT 1,
  Commited       BOOLEAN DEFAULT 0
);
CREATE INDEX WorksObject ON Works (IObject);

CREATE TABLE Supply (
  ID_Supply  INTEGER PRIMARY KEY AUTOINCREMENT,
  IMaterial  INTEGER,
  Vendor     VARCHAR(50) CHECK (length(Vendor) <= 50),
  IState     INTEGER,
  AskDate    DATETIME,
  SetDate    DATETIME,
  BuyDate    DATETIME,
  Amount     DECIMAL(18,2),
  Unit       VARCHAR(25) CHECK (length(Unit) <= 25),
  UnitPrice  DECIMAL(18,2),
  Summa      DECIMAL(18,2),
  ICurrency  INTEGER,
  Comments   VARCHAR(128) CHECK (length(Comments) <= 128),
  Active     BOOLEAN DEFAULT 1,
  Commited   BOOLEAN DEFAULT 0
);
CREATE INDEX SupplyMaterial ON Supply (IMaterial);

CREATE TABLE RasMat (
  ID_RasMat  INTEGER PRIMARY KEY AUTOINCREMENT,
  IObject    INTEGER,
  ISupply    INTEGER,
  Amount     DECIMAL(18,2),
  UnitPrice  DECIMAL(18,2),
  Summa      DECIMAL(18,2),
  ICurrency  INTEGER,
  Comments   VARCHAR(128) CHECK (length(Comments) <= 128),
  Active     BOOLEAN DEFAULT 1,
  Commited   BOOLEAN DEFAULT 0
);
CREATE INDEX RasMatObject ON RasMat (IObject);
CREATE INDEX RasMatSupply ON RasMat (ISupply);

CREATE TABLE Defects (
  ID_Defect    INTEGER PRIMARY KEY AUTOINCREMENT,
  IObject      INTEGER,
  NDate        DATETIME,
  Name_Defect  VARCHAR(240) CHECK (length(Name_Defect) <= 240),
  BriefCase    VARCHAR(65) CHECK (length(BriefCase) <= 65),
  Action       VARCHAR(50) CHECK (length(Action) <= 50)
);
CREATE INDEX DefectsObject ON Defects (IObject);

CREATE TABLE WorkPerson (
  ID_WorkPerson  INTEGER PRIMARY KEY AUTOINCREMENT,
  IWork          INTEGER,
  IPerson        INTEGER,
  Amount         DECIMAL(18,2),
  Cost           DECIMAL(18,2),
  Summa          DECIMAL(18,2),
  Comments       VARCHAR(150) CHECK (length(Comments) <= 150),
  Active         BOOLEAN DEFAULT 1,
  Commited       BOOLEAN DEFAULT 0
);
CREATE INDEX WorkPersonWork ON WorkPerson (IWork);
CREATE INDEX WorkPersonPerson ON WorkPerson (IPerson);

CREATE TABLE Pays (
  ID_Pay     INTEGER PRIMARY KEY AUTOINCREMENT,
  Name_Pay   VARCHAR(150) CHECK (length(Name_Pay) <= 150),
  Value_Pay  DECIMAL(18,2),
  ICurrency  INTEGER,
  IPerson    INTEGER,
  Date_Pay   VARCHAR(50) CHECK (length(Date_Pay) <= 50),
  Comments   VARCHAR(250) CHECK (length(Comments) <= 250),
  Active     BOOLEAN DEFAULT 1,
  Commited   BOOLEAN DEFAULT 0
);

CREATE TABLE Tabel (
  ID_Tabel  INTEGER PRIMARY KEY AUTOINCREMENT,
  IPerson   INTEGER,
  NDate     DATETIME,
  Hours     DECIMAL(18,2),
  Comments  VARCHAR(10) CHECK (length(Comments) <= 10)
);
CREATE INDEX TabelPersonDate ON Tabel (IPerson, NDate);

CREATE TABLE Incom (
  ID_Incom     INTEGER PRIMARY KEY AUTOINCREMENT,
  IObject      INTEGER,
  Name_Incom   VARCHAR(150) CHECK (length(Name_Incom) <= 150),
  Value_Incom  DECIMAL(18,2),
  ICurrency    INTEGER,
  IPerson      INTEGER,
  Date_Incom   DATETIME,
  Comments     VARCHAR(250) CHECK (length(Comments) <= 250),
  Active       BOOLEAN DEFAULT 1,
  Commited     BOOLEAN DEFAULT 0
);
CREATE INDEX IncomObject ON Incom (IObject);

-- Reference tables ----------------------------------------------------------

CREATE TABLE Materials (
  ID_Material    INTEGER PRIMARY KEY AUTOINCREMENT,
  IMatName       INTEGER,
  Name_Material  VARCHAR(50) CHECK (length(Name_Material) <= 50),
  Mark_Material  VARCHAR(50) CHECK (length(Mark_Material) <= 50),
  IConstruct     INTEGER,
  IMaker         INTEGER,
  SrokGod        VARCHAR(25) CHECK (length(SrokGod) <= 25),
  SrokSlu        VARCHAR(25) CHECK (length(SrokSlu) <= 25),
  Comments       VARCHAR(255) CHECK (length(Comments) <= 255)
);

CREATE TABLE MatName (
  ID_MatName    INTEGER PRIMARY KEY AUTOINCREMENT,
  Name_MatName  VARCHAR(50) CHECK (length(Name_MatName) <= 50)
);

CREATE TABLE Construct (
  ID_Construct    INTEGER PRIMARY KEY AUTOINCREMENT,
  Name_Construct  VARCHAR(50) CHECK (length(Name_Construct) <= 50)
);

CREATE TABLE Makers (
  ID_Maker    INTEGER PRIMARY KEY AUTOINCREMENT,
  Name_Maker  VARCHAR(50) CHECK (length(Name_Maker) <= 50)
);

CREATE TABLE SupplyState (
  ID_State    INTEGER PRIMARY KEY AUTOINCREMENT,
  Name_State  VARCHAR(50) CHECK (length(Name_State) <= 50)
);

CREATE TABLE Persons (
  ID_Person      INTEGER PRIMARY KEY AUTOINCREMENT,
  IPersonStatus  INTEGER,
  FIO            VARCHAR(50) CHECK (length(FIO) <= 50),
  Phone          VARCHAR(25) CHECK (length(Phone) <= 25),
  Address        VARCHAR(50) CHECK (length(Address) <= 50),
  Comments       VARCHAR(250) CHECK (length(Comments) <= 250)
);

CREATE TABLE PersonStatus (
  ID_PersonStatus    INTEGER PRIMARY KEY AUTOINCREMENT,
  Name_PersonStatus  VARCHAR(25) CHECK (length(Name_PersonStatus) <= 25)
);

CREATE TABLE Currency (
  ID_Currency    INTEGER PRIMARY KEY AUTOINCREMENT,
  Name_Currency  VARCHAR(25) CHECK (length(Name_Currency) <= 25)
);

CREATE TABLE DefaultCurrency (
  ICurrency  INTEGER
);

-- Access control --------------------------------------------------------------

-- Password holds an Argon2id hash string (up to 128 characters), never the
-- password itself; Login stays as short as the login dialog allows.
CREATE TABLE Users (
  ID_User   INTEGER PRIMARY KEY AUTOINCREMENT,
  FIO       VARCHAR(50) CHECK (length(FIO) <= 50),
  IRole     INTEGER,
  Login     VARCHAR(8) CHECK (length(Login) <= 8),
  Password  VARCHAR(128) CHECK (length(Password) <= 128)
);

CREATE TABLE Roles (
  ID_Role    INTEGER PRIMARY KEY AUTOINCREMENT,
  Name_Role  VARCHAR(25) CHECK (length(Name_Role) <= 25)
);

CREATE TABLE Oper (
  ID_Oper     INTEGER PRIMARY KEY AUTOINCREMENT,
  CodeOper    VARCHAR(4) CHECK (length(CodeOper) <= 4),
  CodeTarget  INTEGER,
  IRole       INTEGER
);
CREATE INDEX OperRoleTarget ON Oper (IRole, CodeTarget);

CREATE TABLE Targets (
  ID_Target    INTEGER PRIMARY KEY AUTOINCREMENT,
  CodeTarget   INTEGER UNIQUE,
  Name_Target  VARCHAR(100) CHECK (length(Name_Target) <= 100)
);

-- Program records: row 2 the database version, row 3 the scrambled
-- administrator record (wide enough for one holding an Argon2id hash).
CREATE TABLE Info (
  ID_Info    INTEGER PRIMARY KEY,
  Info_Name  VARCHAR(255) CHECK (length(Info_Name) <= 255)
);

-- Views -------------------------------------------------------------------------

CREATE VIEW WorkView AS
SELECT coalesce(o.Path, o.Title) AS Title,
       w.Name_Work AS Name_Work,
       w.BeginDate AS BeginDate,
       w.EndDate AS EndDate,
       w.PersonAmountU AS PersonAmountU,
       w.PersonAmountH AS PersonAmountH,
       w.UnitWhat AS UnitWhat,
       w.Units AS Units,
       w.UnitPrice AS UnitPrice,
       w.Summa AS Summa,
       c.Name_Currency AS Name_Currency,
       w.ICurrency AS ID_Currency,
       w.Comments AS Comments,
       iif(w.Active, '+', '-') AS Active,
       iif(w.Commited, '+', '-') AS Commited,
       w.ID_Work AS ID_Work,
       w.IObject AS ID_Object
FROM Works w
LEFT JOIN ObjectTree o ON o.ID = w.IObject
LEFT JOIN Currency c ON c.ID_Currency = w.ICurrency;

CREATE VIEW SupplyView AS
SELECT m.Name_Material AS Name_Material,
       m.Mark_Material AS Mark_Material,
       s.Vendor AS Vendor,
       st.Name_State AS Name_State,
       s.AskDate AS AskDate,
       s.SetDate AS SetDate,
       s.BuyDate AS BuyDate,
       s.Amount AS Amount,
       s.Unit AS Unit,
       s.UnitPrice AS UnitPrice,
       s.Summa AS Summa,
       c.Name_Currency AS Name_Currency,
       s.Comments AS Comments,
       iif(s.Active, '+', '-') AS Active,
       iif(s.Commited, '+', '-') AS Commited,
       s.ID_Supply AS ID_Supply,
       s.IMaterial AS ID_Material,
       s.IState AS ID_State,
       s.ICurrency AS ID_Currency
FROM Supply s
LEFT JOIN Materials m ON m.ID_Material = s.IMaterial
LEFT JOIN SupplyState st ON st.ID_State = s.IState
LEFT JOIN Currency c ON c.ID_Currency = s.ICurrency;

CREATE VIEW RasMatView AS
SELECT coalesce(o.Path, o.Title) AS Title,
       m.Name_Material AS Name_Material,
       m.Mark_Material AS Mark_Material,
       r.Amount AS Amount,
       s.Unit AS Unit,
       r.UnitPrice AS UnitPrice,
       s.UnitPrice AS SupplyUnitPrice,
       r.Summa AS Summa,
       c.Name_Currency AS Name_Currency,
       r.Comments AS Comments,
       iif(r.Active, '+', '-') AS Active,
       iif(r.Commited, '+', '-') AS Commited,
       r.ID_RasMat AS ID_RasMat,
       r.ISupply AS ID_Supply,
       s.IMaterial AS ID_Material,
       r.ICurrency AS ID_Currency,
       r.IObject AS ID_Object
FROM RasMat r
LEFT JOIN ObjectTree o ON o.ID = r.IObject
LEFT JOIN Supply s ON s.ID_Supply = r.ISupply
LEFT JOIN Materials m ON m.ID_Material = s.IMaterial
LEFT JOIN Currency c ON c.ID_Currency = r.ICurrency;

CREATE VIEW DefectView AS
SELECT coalesce(o.Path, o.Title) AS Title,
       d.NDate AS NDate,
       d.Name_Defect AS Name_Defect,
       d.BriefCase AS BriefCase,
       d.Action AS Action,
       d.ID_Defect AS ID_Defect,
       d.IObject AS ID_Object
FROM Defects d
LEFT JOIN ObjectTree o ON o.ID = d.IObject;

CREATE VIEW WorkPersonView AS
SELECT coalesce(o.Path, o.Title) AS Title,
       w.Name_Work AS Name_Work,
       w.UnitWhat AS UnitWhat,
       p.FIO AS FIO,
       ps.Name_PersonStatus AS Name_PersonStatus,
       wp.Amount AS Amount,
       wp.Cost AS Cost,
       wp.Summa AS Summa,
       c.Name_Currency AS Name_Currency,
       w.ICurrency AS ID_Currency,
       wp.Comments AS Comments,
       iif(wp.Active, '+', '-') AS Active,
       iif(wp.Commited, '+', '-') AS Commited,
       wp.IWork AS ID_Work,
       wp.ID_WorkPerson AS ID_WorkPerson,
       wp.IPerson AS ID_Person,
       w.IObject AS ID_Object
FROM WorkPerson wp
LEFT JOIN Works w ON w.ID_Work = wp.IWork
LEFT JOIN ObjectTree o ON o.ID = w.IObject
LEFT JOIN Persons p ON p.ID_Person = wp.IPerson
LEFT JOIN PersonStatus ps ON ps.ID_PersonStatus = p.IPersonStatus
LEFT JOIN Currency c ON c.ID_Currency = w.ICurrency;

-- The work-done panel edits the comment through the view; every other
-- column of the view is read-only and left as it is.
CREATE TRIGGER WorkPersonViewUpdate INSTEAD OF UPDATE ON WorkPersonView
BEGIN
  UPDATE WorkPerson SET Comments = NEW.Comments
   WHERE ID_WorkPerson = OLD.ID_WorkPerson;
END;

CREATE VIEW PayView AS
SELECT p.FIO AS FIO,
       ps.Name_PersonStatus AS Name_PersonStatus,
       y.Name_Pay AS Name_Pay,
       y.Value_Pay AS Value_Pay,
       c.Name_Currency AS Name_Currency,
       y.Date_Pay AS Date_Pay,
       y.Comments AS Comments,
       iif(y.Active, '+', '-') AS Active,
       iif(y.Commited, '+', '-') AS Commited,
       y.ID_Pay AS ID_Pay,
       y.ICurrency AS ID_Currency,
       y.IPerson AS ID_Person
FROM Pays y
LEFT JOIN Persons p ON p.ID_Person = y.IPerson
LEFT JOIN PersonStatus ps ON ps.ID_PersonStatus = p.IPersonStatus
LEFT JOIN Currency c ON c.ID_Currency = y.ICurrency;

CREATE VIEW IncomView AS
SELECT coalesce(o.Path, o.Title) AS Title,
       i.Name_Incom AS Name_Incom,
       i.Value_Incom AS Value_Incom,
       p.FIO AS FIO,
       ps.Name_PersonStatus AS Name_PersonStatus,
       c.Name_Currency AS Name_Currency,
       i.Comments AS Comments,
       iif(i.Active, '+', '-') AS Active,
       iif(i.Commited, '+', '-') AS Commited,
       i.IObject AS IObject,
       i.Date_Incom AS Date_Incom,
       i.ID_Incom AS ID_Incom,
       i.IPerson AS ID_Person,
       i.ICurrency AS ID_Currency
FROM Incom i
LEFT JOIN ObjectTree o ON o.ID = i.IObject
LEFT JOIN Persons p ON p.ID_Person = i.IPerson
LEFT JOIN PersonStatus ps ON ps.ID_PersonStatus = p.IPersonStatus
LEFT JOIN Currency c ON c.ID_Currency = i.ICurrency;

CREATE VIEW PersonView AS
SELECT ps.Name_PersonStatus AS Name_PersonStatus,
       p.FIO AS FIO,
       p.Phone AS Phone,
       p.Address AS Address,
       p.Comments AS Comments,
       p.ID_Person AS ID_Person,
       p.IPersonStatus AS ID_PersonStatus
FROM Persons p
LEFT JOIN PersonStatus ps ON ps.ID_PersonStatus = p.IPersonStatus;

CREATE VIEW MaterialView AS
SELECT mn.Name_MatName AS Name_MatName,
       m.Name_Material AS Name_Material,
       m.Mark_Material AS Mark_Material,
       k.Name_Construct AS Name_Construct,
       mk.Name_Maker AS Name_Maker,
       m.SrokGod AS SrokGod,
       m.SrokSlu AS SrokSlu,
       m.Comments AS Comments,
       m.ID_Material AS ID_Material,
       m.IMatName AS ID_MatName,
       m.IMaker AS ID_Maker,
       m.IConstruct AS ID_Construct
FROM Materials m
LEFT JOIN MatName mn ON mn.ID_MatName = m.IMatName
LEFT JOIN Construct k ON k.ID_Construct = m.IConstruct
LEFT JOIN Makers mk ON mk.ID_Maker = m.IMaker;

CREATE VIEW UserView AS
SELECT u.FIO AS FIO,
       r.Name_Role AS Name_Role,
       u.Login AS Login,
       u.Password AS Password,
       u.ID_User AS ID_User,
       u.IRole AS ID_Role
FROM Users u
LEFT JOIN Roles r ON r.ID_Role = u.IRole;

-- One row per Oper row (one per role and target); the letters are tested
-- case-sensitively, as the rights check does.
CREATE VIEW RoleOperView AS
SELECT r.Name_Role AS Name_Role,
       t.Name_Target AS Name_Target,
       op.CodeOper AS CodeOper,
       iif(instr(coalesce(op.CodeOper, ''), 'R') > 0, '+', '-') AS "Read",
       iif(instr(coalesce(op.CodeOper, ''), 'E') > 0, '+', '-') AS "Edit",
       iif(instr(coalesce(op.CodeOper, ''), 'A') > 0, '+', '-') AS "Add",
       iif(instr(coalesce(op.CodeOper, ''), 'D') > 0, '+', '-') AS "Delete",
       op.IRole AS ID_Role,
       t.ID_Target AS ID_Target,
       op.CodeTarget AS CodeTarget,
       op.ID_Oper AS ID_Oper
FROM Oper op
LEFT JOIN Roles r ON r.ID_Role = op.IRole
LEFT JOIN Targets t ON t.CodeTarget = op.CodeTarget;

-- Balance per material and unit: supplied (switched-on supplies), handed
-- over (switched-on consumption rows of switched-on supplies), remainder.
CREATE VIEW PivotMaterial AS
SELECT m.Name_Material AS Name_Material,
       m.Mark_Material AS Mark_Material,
       sup.Unit AS Unit,
       round(coalesce(sup.Qty, 0), 2) AS "In",
       round(coalesce(con.Qty, 0), 2) AS "Out",
       round(coalesce(sup.Qty, 0) - coalesce(con.Qty, 0), 2) AS Rest,
       sup.IMaterial AS ID_Material
FROM (SELECT IMaterial, Unit, sum(Amount) AS Qty
        FROM Supply WHERE Active
       GROUP BY IMaterial, Unit) sup
LEFT JOIN (SELECT s.IMaterial AS IMaterial, s.Unit AS Unit, sum(r.Amount) AS Qty
             FROM RasMat r JOIN Supply s ON s.ID_Supply = r.ISupply
            WHERE r.Active AND s.Active
            GROUP BY s.IMaterial, s.Unit) con
       ON con.IMaterial IS sup.IMaterial AND con.Unit IS sup.Unit
LEFT JOIN Materials m ON m.ID_Material = sup.IMaterial
ORDER BY m.Name_Material, m.Mark_Material, sup.Unit;

-- Mark-up on materials per switched-on consumption row: the price charged
-- against the supply's price; the profit lands in the column of its
-- currency (2 dollar, 3 euro, 4 conventional unit, 1 ruble); Profit with
-- ID_Currency holds it for every currency.
CREATE VIEW PivotRasMat AS
SELECT Title, Mat, Unit, SupplyPrice, RasMatPrice, Navar, Amount,
       Profit, Name_Currency,
       iif(ID_Currency = 2, Profit, NULL) AS SummaDoll,
       iif(ID_Currency = 3, Profit, NULL) AS SummaEuro,
       iif(ID_Currency = 4, Profit, NULL) AS SummaUE,
       Commited, ID_Object, ID_RasMat, ID_Currency,
       iif(ID_Currency = 1, Profit, NULL) AS SummaRub
FROM (SELECT coalesce(o.Path, o.Title) AS Title,
             coalesce(m.Name_Material, '')
               || iif(m.Mark_Material IS NULL, '', ' ,' || m.Mark_Material) AS Mat,
             s.Unit AS Unit,
             s.UnitPrice AS SupplyPrice,
             r.UnitPrice AS RasMatPrice,
             round(r.UnitPrice - s.UnitPrice, 2) AS Navar,
             r.Amount AS Amount,
             round((r.UnitPrice - s.UnitPrice) * r.Amount, 2) AS Profit,
             c.Name_Currency AS Name_Currency,
             iif(r.Commited, '+', '-') AS Commited,
             r.IObject AS ID_Object,
             r.ID_RasMat AS ID_RasMat,
             r.ICurrency AS ID_Currency
        FROM RasMat r
        LEFT JOIN ObjectTree o ON o.ID = r.IObject
        LEFT JOIN Supply s ON s.ID_Supply = r.ISupply
        LEFT JOIN Materials m ON m.ID_Material = s.IMaterial
        LEFT JOIN Currency c ON c.ID_Currency = r.ICurrency
       WHERE r.Active);

-- Switched-on pays with the amount in the column of its currency (1 ruble
-- last); Value_Pay with ID_Currency holds it for every currency.
CREATE VIEW PayReport AS
SELECT y.Name_Pay AS Name_Pay,
       y.Date_Pay AS Date_Pay,
       p.FIO AS FIO,
       iif(y.ICurrency = 2, y.Value_Pay, NULL) AS SummaDoll,
       iif(y.ICurrency = 3, y.Value_Pay, NULL) AS SummaEuro,
       iif(y.ICurrency = 4, y.Value_Pay, NULL) AS SummaUE,
       y.Value_Pay AS Value_Pay,
       c.Name_Currency AS Name_Currency,
       iif(y.Commited, '+', '-') AS Commited,
       y.ID_Pay AS ID_Pay,
       y.IPerson AS ID_Person,
       y.ICurrency AS ID_Currency,
       iif(y.ICurrency = 1, y.Value_Pay, NULL) AS SummaRub
FROM Pays y
LEFT JOIN Persons p ON p.ID_Person = y.IPerson
LEFT JOIN Currency c ON c.ID_Currency = y.ICurrency
WHERE y.Active;

-- Rows every database starts with ------------------------------------------

INSERT INTO Currency (ID_Currency, Name_Currency) VALUES
  (1, 'Рубль'), (2, 'Доллар'), (3, 'Евро'), (4, 'У.е.');

INSERT INTO DefaultCurrency (ICurrency) VALUES (2);

INSERT INTO Targets (CodeTarget, Name_Target) VALUES
  (0,  'Объекты: открытие окна'),
  (1,  'Объекты: сводка'),
  (2,  'Объекты: работы'),
  (3,  'Объекты: материалы, поставки'),
  (4,  'Объекты: материалы, расход'),
  (5,  'Объекты: материалы, доход'),
  (6,  'Объекты: материалы, остатки'),
  (7,  'Объекты: недоделки'),
  (8,  'Объекты: персонал, работы'),
  (9,  'Объекты: персонал, выплаты'),
  (10, 'Объекты: персонал, табель'),
  (11, 'Объекты: поступления денег'),
  (12, 'Объекты: материалы'),
  (13, 'Объекты: персонал'),
  (20, 'Справочники: открытие окна'),
  (21, 'Справочники: материалы'),
  (22, 'Справочники: условия применения'),
  (23, 'Справочники: производители'),
  (24, 'Справочники: наименования материалов'),
  (25, 'Справочники: состояния поставок'),
  (26, 'Справочники: люди'),
  (27, 'Справочники: статусы людей');
