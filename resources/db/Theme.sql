-- Tables of Theme.skn, the clinic. Every field is text; the program reads and writes texts only.
CREATE TABLE "Theme" (
  "ID" TEXT COLLATE BINARY,
  "Name" TEXT COLLATE BINARY,
  "Adress" TEXT COLLATE BINARY,
  "T1" TEXT COLLATE BINARY,
  "T2" TEXT COLLATE BINARY,
  "T3" TEXT COLLATE BINARY,
  "T4" TEXT COLLATE BINARY,
  "T5" TEXT COLLATE BINARY,
  "T6" TEXT COLLATE BINARY,
  "Check1" TEXT COLLATE BINARY
);
-- The clinic's one row: empty details, logo not printed.
INSERT INTO "Theme" ("ID","Name","Adress","T1","T2","T3","T4","T5","T6","Check1") VALUES ('1','','','','','','','','','0');
