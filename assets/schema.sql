CREATE TABLE 图表 (
  id       INTEGER PRIMARY KEY AUTOINCREMENT,
  标题     VARCHAR(255),
  数据库   TEXT,
  sql      TEXT,
  左       NUMERIC,
  顶       NUMERIC,
  宽       NUMERIC,
  高       NUMERIC,
  图形类型 NUMERIC,
  time_ky1 VARCHAR(19),
  time_ky2 VARCHAR(19),
  str_ky1  VARCHAR(50),
  str_ky2  VARCHAR(50),
  int_ky1  NUMERIC,
  int_ky2  NUMERIC,
  time     DATETIME
);
