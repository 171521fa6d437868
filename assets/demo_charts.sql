-- One sample chart of every kind, over demo.db beside the store. Each stands far enough from
-- the page's edges that none of its texts is cut off: the pie with leaders (300 px wide) draws
-- a left-hand leader's text up to 195 px left of its box, so that box starts at 220.
INSERT INTO 图表 (标题, 数据库, sql, 左, 顶, 宽, 高, 图形类型,
                  time_ky1, time_ky2, str_ky1, str_ky2, int_ky1, int_ky2, time)
VALUES
  ('华东地区月度销售额（万元）', 'provider=sqlite; data source=$path_ky$demo.db',
   'select substr(月份, 1, 7) as 月, 销售额 from 销售 where 地区 = ''$str_ky1$'' and 月份 between ''$time_ky1$'' and ''$time_ky2$'' order by 月份',
   20, 40, 600, 260, 1, '2026-01-01', '2026-12-01', '华东', '', 0, 0, datetime('now', 'localtime')),
  ('各地区全年销售总额（万元）', 'provider=sqlite; data source=$path_ky$demo.db',
   'select 地区, sum(销售额) as 总额 from 销售 where 月份 between ''$time_ky1$'' and ''$time_ky2$'' group by 地区 order by 总额 desc',
   20, 40, 500, 240, 2, '2026-01-01', '2026-12-31', '', '', 0, 0, datetime('now', 'localtime')),
  ('品牌市场份额（%）', 'provider=sqlite; data source=$path_ky$demo.db',
   'select 品牌, 份额 from 市场份额 order by 份额 desc',
   20, 40, 300, 300, 3, '2026-01-01', '2026-12-31', '', '', 0, 0, datetime('now', 'localtime')),
  ('主要品牌市场份额', 'provider=sqlite; data source=$path_ky$demo.db',
   'select 品牌, 份额 from 市场份额 where 份额 >= $int_ky1$ order by 份额 desc',
   220, 80, 300, 300, 4, '2026-01-01', '2026-12-31', '', '', 10, 0, datetime('now', 'localtime')),
  ('每日访问量', 'provider=sqlite; data source=$path_ky$demo.db',
   'select substr(日期, 6) as 日期, 浏览量, 访客, 新访客 from 访问量 where 日期 between ''$time_ky1$'' and ''$time_ky2$'' order by 日期',
   20, 40, 720, 280, 5, '2026-11-01', '2026-11-14', '', '', 0, 0, datetime('now', 'localtime'));
