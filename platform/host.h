// The page host as the component sees it: the intrinsic objects of one page and the
// operations the component uses, nothing more. Keys of requests and sessions match without
// regard to case; a missing key reads as empty text; a key given twice reads as "a, b".
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/dispatch.h"
#include "platform/variant.h"

namespace orvo {

class Request : public Object {
 public:
  // Request(key): the query string, else the posted form, else the server variables.
  virtual std::string item(std::string_view key) const = 0;
  virtual std::string queryString(std::string_view key) const = 0;
  virtual std::string form(std::string_view key) const = 0;
  // HTTP_USER_AGENT, REMOTE_ADDR, URL and the like.
  virtual std::string serverVariables(std::string_view key) const = 0;
  // True when Request(key) finds the key in one of its collections. A key that is missing
  // reads as empty text, but as a page argument it is Empty (which converts to 0 or "").
  virtual bool contains(std::string_view key) const = 0;
};

class Response : public Object {
 public:
  // Appends text to the page; dropped once the page has ended.
  virtual void write(std::string_view text) = 0;
  // A hint that about `bytes` more will be written, so a buffering response can make room
  // once instead of growing step by step. Writes nothing; the default ignores the hint.
  virtual void reserve(size_t bytes) { (void)bytes; }
  // The HTTP status of the answer: 200 unless the page sets another (404, 422, ...). Ignored
  // once the page has ended. The default ignores it (a response that is never sent, such as a
  // recording in a test); every host's response keeps it.
  virtual void setStatus(int status) { (void)status; }
  // The media type of the answer, such as "image/png" or "text/plain; charset=utf-8". A page
  // that sets one is data: the host sends the bytes it wrote as they are, with this
  // Content-Type and no charset conversion. A page that sets none (or "") is the host's HTML
  // page in the host's charset. Ignored once the page has ended; the default ignores it.
  virtual void setContentType(std::string_view contentType) { (void)contentType; }
  // Ends the page: what was written is sent, nothing more is written, and the host runs no
  // more of the page.
  virtual void end() = 0;
  virtual bool ended() const = 0;
  // Adds a line to the host's log for this request (never into the page): for events such
  // as a refused login. Kept also after the page has ended.
  virtual void appendToLog(std::string_view line) = 0;

  // --- appending in place ---
  // For a writer that assembles many small elements (the chart markup) and would otherwise
  // build each one elsewhere and copy it in with write(): it appends an element straight to
  // appendText() and then calls endAppend(start), `start` being the text's size before the
  // element. Nothing but appending may be done to the text in between. Positions count in
  // this text, which is the same object for the response's whole life. Like write(), these
  // belong to the page's thread.
  //
  // Every response has this operation. The default keeps the appended text in the response
  // and hands each element to write() at endAppend, so that a response that overrides only
  // write() sees every element as one write. A response that keeps its page text
  // (PageResponse) hands out that text itself and applies its rules at endAppend; what is
  // appended to it does not go through its write().
  virtual std::string& appendText() { return appended_; }
  // Ends the element appended from `start`, as a write of it would: dropped once the page has
  // ended; an element that crosses a limit is taken back whole and raises what write() raises.
  virtual void endAppend(size_t start);
  // For a writer that learns only at its end what goes in front of what it appended (the
  // head of an SVG): from holdAppended() to releaseAppended() what is appended stays in the
  // text (still checked by endAppend as it comes), so that insert() and truncate() can still
  // change it; releaseAppended() then hands it on. Holds do not nest. The default hands the
  // held text to write() in one call at releaseAppended().
  virtual void holdAppended() { holding_ = true; }
  virtual void releaseAppended();
  // Inserts `texts`, one after the other, at `at` of the text (no further than its end), in
  // front of what was appended after it. Raises as endAppend does when the page cannot take
  // them.
  virtual void insert(size_t at, std::span<const std::string_view> texts);
  void insert(size_t at, std::string_view text) { insert(at, std::span(&text, 1)); }
  // Takes the text back to its first `size` bytes (a writer dropping what it appended);
  // nothing when it is no longer.
  virtual void truncate(size_t size) {
    if (size < appended_.size()) appended_.resize(size);
  }

 private:
  // Hands the appended text to write() and empties it (also when write() raises).
  void writeAppended();

  std::string appended_;  // the default's appended text
  bool holding_ = false;
};

// A per-visitor (Session) or per-installation (Application) store of values.
class ValueStore : public Object {
 public:
  // Empty when the key was never set.
  virtual Variant get(std::string_view key) const = 0;
  virtual void set(std::string_view key, Variant value) = 0;
};

class Session : public ValueStore {
 public:
  // Asks the host to give the visitor's session a new id at the end of this page, with its
  // values kept and the old id forgotten (after a login, against session fixation). A host
  // without ids ignores it.
  virtual void renewId() = 0;
};
class Application : public ValueStore {};

class Server : public Object {
 public:
  // A new object of a registered identifier, bound to this page: its OnStartPage has run
  // with the page's context and its OnEndPage runs when the page ends. An unknown
  // identifier fails with "无效的类字符串".
  virtual Variant createObject(std::string_view progId) = 0;
};

// The page's context: hands out the page's intrinsic objects.
class ScriptingContext : public Object {
 public:
  virtual std::shared_ptr<orvo::Application> application() const = 0;
  virtual std::shared_ptr<orvo::Request> request() const = 0;
  virtual std::shared_ptr<orvo::Response> response() const = 0;
  virtual std::shared_ptr<orvo::Server> server() const = 0;
  virtual std::shared_ptr<orvo::Session> session() const = 0;
};

}  // namespace orvo
