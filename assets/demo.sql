-- The demo data source: monthly sales by region, market shares, and visitors per day.
CREATE TABLE 销售 (
  地区   VARCHAR(20),
  月份   DATE,
  销售额 INTEGER
);
CREATE TABLE 市场份额 (
  品牌 VARCHAR(20),
  份额 INTEGER
);
CREATE TABLE 访问量 (
  日期   DATE,
  浏览量 INTEGER,
  访客   INTEGER,
  新访客 INTEGER
);

WITH RECURSIVE m(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM m WHERE k < 12),
regions(name, base, swing) AS (
  VALUES ('华北', 420, 60), ('华东', 610, 90), ('华南', 530, 75), ('西部', 280, 40))
INSERT INTO 销售
SELECT name, printf('2026-%02d-01', k),
       base + (k * 37 + length(name) * 11) % swing + k * 9
FROM regions, m;

INSERT INTO 市场份额 VALUES
  ('远航', 34), ('星河', 27), ('青禾', 18), ('北辰', 11), ('云帆', 6), ('其他', 4);

WITH RECURSIVE d(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM d WHERE k < 29)
INSERT INTO 访问量
SELECT date('2026-11-01', '+' || k || ' days'),
       1200 + (k * 173) % 500 + (CASE WHEN k % 7 IN (5, 6) THEN -300 ELSE 0 END),
       480 + (k * 97) % 220 + (CASE WHEN k % 7 IN (5, 6) THEN -120 ELSE 0 END),
       150 + (k * 61) % 90
FROM d;
