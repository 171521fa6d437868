// The page runner over the in-memory host: page binding of created objects, the call of the
// page's method with request fields, Response.End, and errors that leave the method.
#include "platform/page.h"

#include <gtest/gtest.h>

#include "platform/convert.h"
#include "platform/error.h"

namespace orvo {
namespace {

// Records the page hooks in a shared log and writes what it is asked to.
class Recorder : public Object {
 public:
  // The log is held by reference: it must outlive the recorder, and every recorder given the same
  // vector appends to one sequence, which is how a test sees the order of hooks across objects.
  Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

  std::span<const MethodInfo> methods() const override {
    using Args = std::vector<Variant>;
    // Built once, on the first call, and shared by all recorders. The handlers therefore capture
    // nothing and get their instance as `r`.
    static const std::vector<MethodInfo> table = {
        bindMethod<Recorder>("OnStartPage", {{"ctx", ParamType::Variant, true}},
                             [](Recorder& r, Args& a) { r.start(a[0]); }),
        bindMethod<Recorder>("OnEndPage", {}, [](Recorder& r, Args&) { r.end(); }),
        bindMethod<Recorder>("Show",
                             {{"text", ParamType::Text, true}, {"n", ParamType::Int16, true}},
                             [](Recorder& r, Args& a) { r.write(a[0].str() + "/" + CStr(a[1])); }),
        bindMethod<Recorder>("EndThenWrite", {},
                             [](Recorder& r, Args&) {
                               r.write("before");
                               r.context_->response()->end();
                               // Must leave no trace: the test expects a body of exactly "before".
                               r.write("after");
                             }),
        bindMethod<Recorder>("WriteThenFail", {},
                             [](Recorder& r, Args&) {
                               r.write("kept");
                               raise(errc::kTypeMismatch);
                             }),
        bindMethod<Recorder>("AnswerAsData", {{"fail", ParamType::Int16, true}},
                             [](Recorder& r, Args& a) {
                               Response& out = *r.context_->response();
                               out.setStatus(422);
                               out.setContentType("text/plain; charset=utf-8");
                               r.write("bad value");
                               // Fails only after status, content type and text are set, so a run
                               // with fail=1 shows what an error does to each of them: 422 becomes
                               // 500 and the content type is empty again.
                               if (a[0].integer() != 0) raise(errc::kTypeMismatch);
                               out.end();
                               // Set after the end of the response on purpose: the result must
                               // still say 422 and text/plain.
                               out.setStatus(201);
                               out.setContentType("image/png");
                             }),
        bindMethod<Recorder>(
            "MakeChild", {},
            [](Recorder& r, Args&) { r.context_->server()->createObject("Test.Child"); }),
    };
    return table;
  }

 private:
  void start(const Variant& context) {
    // The cast gives null for an object of another type. The other handlers use context_
    // unchecked, so OnStartPage has to come first and with a real context.
    context_ = std::dynamic_pointer_cast<ScriptingContext>(context.object());
    log_.push_back(name_ + ".start");
  }
  void end() {
    log_.push_back(name_ + ".end");
    // Gives up the share of the context taken in start(); write() needs another start() after
    // this.
    context_.reset();
  }
  void write(const std::string& text) { context_->response()->write(text); }

  std::string name_;
  std::vector<std::string>& log_;
  std::shared_ptr<ScriptingContext> context_;
};

class PageTest : public ::testing::Test {
 protected:
  PageTest() {
    // Both identifiers create the same class, so a child gets the same hooks as the page object
    // and differs only by the name in the log.
    registry.add("Test.Recorder", [this] { return std::make_shared<Recorder>("page", log); });
    registry.add("Test.Child", [this] { return std::make_shared<Recorder>("child", log); });
  }
  // Each call makes a new Page, while registry, log, session and application last for the whole
  // test; the log is not cleared between runs. `fields` names the request fields to pass, in the
  // order of the method's parameters.
  PageResult run(std::string method, std::vector<std::string> fields = {}, KeyValues query = {}) {
    Page page(registry, std::make_shared<PageRequest>(std::move(query)), session, application);
    return page.run({"/x.asp", "Test.Recorder", std::move(method), std::move(fields)});
  }

  Registry registry;
  std::vector<std::string> log;
  std::shared_ptr<PageSession> session = std::make_shared<PageSession>();
  std::shared_ptr<PageApplication> application = std::make_shared<PageApplication>();
};

TEST_F(PageTest, PassesRequestFieldsAsConvertedArguments) {
  // Neither the method name nor the field name matches in case. "2.5" becomes the Int16 2;
  // rounding halves up would give 3.
  PageResult r = run("show", {"text", "n"}, {{"TEXT", "hi"}, {"n", "2.5"}});
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.body, "hi/2");
}

TEST_F(PageTest, BindsEveryCreatedObjectAndEndsThemAtThePageEnd) {
  PageResult r = run("MakeChild");
  EXPECT_FALSE(r.error);
  // MakeChild drops the object it created, yet "child.end" is logged, so the child lives on until
  // the page ends. Hooks run in order of creation at the end too, not in reverse.
  EXPECT_EQ(log, (std::vector<std::string>{"page.start", "child.start", "page.end", "child.end"}));
}

TEST_F(PageTest, WritesAfterResponseEndAreDropped) {
  EXPECT_EQ(run("EndThenWrite").body, "before");
}

TEST_F(PageTest, AnErrorKeepsTheOutputAndAppendsTheErrorBlock) {
  PageResult r = run("WriteThenFail");
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->number, 13);
  // rfind from position 0 can match only at the very start, so this checks that the body begins
  // with "kept".
  EXPECT_EQ(r.body.rfind("kept", 0), 0u);
  // The low digits are the error number in hex: 13 is 000d.
  EXPECT_NE(r.body.find("800a000d"), std::string::npos);
  EXPECT_NE(r.body.find("类型不匹配"), std::string::npos);
  EXPECT_EQ(log.back(), "page.end") << "OnEndPage runs also after an error";
}

TEST_F(PageTest, StatusAndContentTypeGoToTheResultUntilThePageEnds) {
  PageResult data = run("AnswerAsData", {"fail"}, {{"fail", "0"}});
  EXPECT_FALSE(data.error);
  EXPECT_EQ(data.status, 422);
  EXPECT_EQ(data.contentType, "text/plain; charset=utf-8");
  EXPECT_EQ(data.body, "bad value");

  // The 422 of the run before must not carry over to a new page.
  PageResult html = run("show", {"text", "n"}, {{"text", "x"}});
  EXPECT_EQ(html.status, 200);
  EXPECT_EQ(html.contentType, "");

  // An error that leaves the page makes it the host's HTML error page.
  PageResult failed = run("AnswerAsData", {"fail"}, {{"fail", "1"}});
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.contentType, "");
  EXPECT_NE(failed.body.find("800a000d"), std::string::npos);
}

TEST_F(PageTest, AMissingFieldIsPassedAsEmpty) {
  // Empty converts to "" and 0; an empty text would not convert to a number.
  PageResult r = run("show", {"text", "n"}, {{"other", "x"}});
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.body, "/0");
}

TEST_F(PageTest, ConversionFailureOfAFieldIsThePageError) {
  // "text" is missing as well, but Empty converts, so the error can only come from "n".
  PageResult r = run("show", {"text", "n"}, {{"n", "abc"}});
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->description, "类型不匹配");
}

TEST_F(PageTest, UnknownIdentifierOrMethodIsThePageError) {
  // Built by hand because run() always asks for Test.Recorder.
  Page page(registry, std::make_shared<PageRequest>(), session, application);
  PageResult r = page.run({"/x.asp", "No.Such", "x", {}});
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->description, "无效的类字符串");
  EXPECT_EQ(run("Missing").error->number, 438);
}

TEST(PageRequestTest, KeysIgnoreCaseRepeatsJoinAndQueryComesFirst) {
  PageRequest request({{"id", "1"}, {"ID", "2"}}, {{"id", "form"}, {"pass", "p"}},
                     {{"HTTP_USER_AGENT", "test"}});
  EXPECT_EQ(request.queryString("Id"), "1, 2");
  // The query has "id", so the form's value is hidden here and is reached only through form().
  EXPECT_EQ(request.item("id"), "1, 2");
  EXPECT_EQ(request.item("PASS"), "p");
  EXPECT_EQ(request.item("http_user_agent"), "test");
  EXPECT_EQ(request.item("missing"), "");
  EXPECT_EQ(request.form("id"), "form");
}

TEST(PageSessionTest, KeysIgnoreCaseAndUnsetReadsEmpty) {
  PageSession session;
  session.set("System_pass", "x");
  EXPECT_EQ(session.get("system_pass").str(), "x");
  // "pass" is the tail of a key that is set: keys match as a whole.
  EXPECT_TRUE(session.get("pass").isEmpty());
}

}  // namespace
}  // namespace orvo
