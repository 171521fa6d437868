// The data source of an old chart and where it goes in the new installation: a Jet file the
// chart names by a Windows path or a "$path_ky$" path is looked up in the old folder by its
// file name (without regard to case) and moves to the same relative place; other sources
// stay as they are.
#pragma once

#include <optional>
#include <string>

namespace orvo {

enum class SourceKind {
  kJetFile,    // a Jet provider naming a file
  kSqlServer,  // an OLE DB provider of SQL Server (SQLOLEDB, SQLNCLI, MSOLEDBSQL)
  kOther,      // anything else (an ODBC string, an empty text)
};

struct ChartSource {
  SourceKind kind = SourceKind::kOther;
  std::string fileName;  // kJetFile: the last part of the path ("sales.mdb")
};

// Reads the connection string `dataSource` ("Provider=Microsoft.Jet.OLEDB.4.0;Data
// Source=C:\web\data\sales.mdb"): keys match without regard to case, blanks around keys and
// values are dropped.
ChartSource readChartSource(const std::string& dataSource);

// The path, relative to `folder` and with "/" separators, of the one file under `folder`
// (searched through every subfolder, in name order) whose name is `fileName` without regard
// to ASCII case; nullopt when there is none.
std::optional<std::string> findByFileName(const std::string& folder, const std::string& fileName);

// The data source of a chart whose Jet file was converted to `relativePath` of the new
// installation: the store's own provider with a "$path_ky$" path.
std::string convertedSource(const std::string& relativePath);

}  // namespace orvo
