// The libmdb calls of the Jet reader, forwarded to libmdb.so.3 (with its GLib), which is
// opened when the first Jet file is read (platform/lazy_library.h): no other command loads
// it. Each function here has the name and the type that mdbtools.h declares, so the reader is
// written as against the linked library. A call the reader starts to use needs its name in
// the list and a forwarder below.
//
// Thread safety: as libmdb's; the reader uses one handle from one thread.
// GLib first: mdbtools.h includes it inside extern "C", where its C++ parts cannot be.
#include <glib.h>
#include <mdbtools.h>

#include <array>

#include "platform/error.h"
#include "platform/lazy_library.h"

namespace orvo {
namespace {

// clang-format off
#define ORVO_MDB_FUNCTIONS(X) \
  X(mdb_open) X(mdb_close) X(mdb_read_catalog) X(mdb_is_user_table) X(mdb_read_table) \
  X(mdb_read_columns) X(mdb_read_indices) X(mdb_free_tabledef) X(mdb_bind_column) \
  X(mdb_rewind_table) X(mdb_fetch_row) X(mdb_ole_read_full) X(mdb_set_bind_size) \
  X(mdb_set_boolean_fmt_numbers)
// clang-format on

ORVO_LAZY_FUNCTION_TABLE(ORVO_MDB_FUNCTIONS)

constinit LazyLibrary mdb("libmdb.so.3", kLazyFunctionNames, lazyFunctionSlots, errc::kEngine,
                          "Jet (.mdb) files are read with libmdb.so.3 (Debian package libmdb3), "
                          "which could not be loaded");

}  // namespace
}  // namespace orvo

// The library function `name`, with the type of its declaration.
#define ORVO_MDB(name) (reinterpret_cast<decltype(&::name)>(orvo::mdb.function(orvo::k_##name)))

extern "C" {

MdbHandle* mdb_open(const char* filename, MdbFileFlags flags) {
  return ORVO_MDB(mdb_open)(filename, flags);
}
void mdb_close(MdbHandle* handle) { ORVO_MDB(mdb_close)(handle); }
GPtrArray* mdb_read_catalog(MdbHandle* handle, int objType) {
  return ORVO_MDB(mdb_read_catalog)(handle, objType);
}
int mdb_is_user_table(MdbCatalogEntry* entry) { return ORVO_MDB(mdb_is_user_table)(entry); }
MdbTableDef* mdb_read_table(MdbCatalogEntry* entry) { return ORVO_MDB(mdb_read_table)(entry); }
GPtrArray* mdb_read_columns(MdbTableDef* table) { return ORVO_MDB(mdb_read_columns)(table); }
GPtrArray* mdb_read_indices(MdbTableDef* table) { return ORVO_MDB(mdb_read_indices)(table); }
void mdb_free_tabledef(MdbTableDef* table) { ORVO_MDB(mdb_free_tabledef)(table); }
int mdb_bind_column(MdbTableDef* table, int colNum, void* bindPtr, int* lenPtr) {
  return ORVO_MDB(mdb_bind_column)(table, colNum, bindPtr, lenPtr);
}
int mdb_rewind_table(MdbTableDef* table) { return ORVO_MDB(mdb_rewind_table)(table); }
int mdb_fetch_row(MdbTableDef* table) { return ORVO_MDB(mdb_fetch_row)(table); }
void* mdb_ole_read_full(MdbHandle* handle, MdbColumn* col, size_t* size) {
  return ORVO_MDB(mdb_ole_read_full)(handle, col, size);
}
void mdb_set_bind_size(MdbHandle* handle, size_t bindSize) {
  ORVO_MDB(mdb_set_bind_size)(handle, bindSize);
}

void mdb_set_boolean_fmt_numbers(MdbHandle* handle) {
  ORVO_MDB(mdb_set_boolean_fmt_numbers)(handle);
}

}  // extern "C"
