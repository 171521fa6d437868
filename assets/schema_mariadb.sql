-- The chart store on MariaDB or MySQL: the table of charts with the columns and lengths of
-- schema.sql and ids from AUTO_INCREMENT, the store version that every row written raises in
-- the same transaction (triggers), and the login failures of the console's brake. NUMERIC
-- columns keep 30 decimals, as the file store keeps any number, and texts compare and sort by
-- their bytes, as there. The first statement makes
-- the table of charts; the others may run again on a store that has them and change nothing.
CREATE TABLE 图表 (
  id       INT AUTO_INCREMENT PRIMARY KEY,
  标题     VARCHAR(255),
  数据库   TEXT,
  `sql`    TEXT,
  左       DECIMAL(65,30),
  顶       DECIMAL(65,30),
  宽       DECIMAL(65,30),
  高       DECIMAL(65,30),
  图形类型 DECIMAL(65,30),
  time_ky1 VARCHAR(19),
  time_ky2 VARCHAR(19),
  str_ky1  VARCHAR(50),
  str_ky2  VARCHAR(50),
  int_ky1  DECIMAL(65,30),
  int_ky2  DECIMAL(65,30),
  `time`   DATETIME
) ENGINE=InnoDB CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;
CREATE TABLE IF NOT EXISTS orvo_store_version (
  id      INT PRIMARY KEY,
  version BIGINT NOT NULL
) ENGINE=InnoDB;
INSERT IGNORE INTO orvo_store_version (id, version) VALUES (1, 0);
CREATE TRIGGER IF NOT EXISTS orvo_store_inserted AFTER INSERT ON 图表 FOR EACH ROW
  UPDATE orvo_store_version SET version = version + 1 WHERE id = 1;
CREATE TRIGGER IF NOT EXISTS orvo_store_updated AFTER UPDATE ON 图表 FOR EACH ROW
  UPDATE orvo_store_version SET version = version + 1 WHERE id = 1;
CREATE TRIGGER IF NOT EXISTS orvo_store_deleted AFTER DELETE ON 图表 FOR EACH ROW
  UPDATE orvo_store_version SET version = version + 1 WHERE id = 1;
CREATE TABLE IF NOT EXISTS orvo_login_failures (
  client    VARCHAR(64) NOT NULL,
  failed_at BIGINT NOT NULL,
  KEY orvo_login_failures_client (client, failed_at)
) ENGINE=InnoDB CHARACTER SET utf8mb4;
