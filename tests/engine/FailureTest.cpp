// The chain goes on past every failure, and tells the user once, at the end.
#include "EngineFixture.h"

// Four problems occur: a contents page returning 500, a chapter returning 500, a chapter not
// found, and a chapter without text markers. Only chapter 1 gets type 1, the other rows stay 0,
// and the update still reaches its final activity. The error box reports a count of 4 and names
// the broken book, chapters two and four, and 404.
TEST_F(EngineTest, FailuresSkipTheirItemAndTheUpdateGoesOn)
{
    AddRule();
    const TMType broken = AddBook("坏书", "/broken/index.htm");  // the contents page fails
    const TMType good = AddBook("好书", "/good/index.htm");
    site.Set("/broken/index.htm", {.status = 500, .body = "oops"});
    site.SetPage("/good/index.htm",
                 TocPage({{"1.htm", "一"}, {"2.htm", "二"}, {"3.htm", "三"}, {"4.htm", "四"}}));
    site.SetPage("/good/1.htm", ChapterPage("x"));
    site.Set("/good/2.htm", {.status = 500, .body = "oops"});  // download fails
    // 3.htm is missing (404), 4.htm has no text markers.
    site.SetPage("/good/4.htm", Utf8ToGb("<html>no markers</html>"));

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({broken, good}, false); }));

    const std::string base = site.Address("/good/");
    // Each row holds the number, the title, the full address, type and typeb, with numbering
    // starting at 100001.
    EXPECT_EQ(ChapterRows(good.id), "100001|一|" + base +
                                        "1.htm|1|0\n"
                                        "100002|二|" +
                                        base +
                                        "2.htm|0|0\n"
                                        "100003|三|" +
                                        base +
                                        "3.htm|0|0\n"
                                        "100004|四|" +
                                        base + "4.htm|0|0\n");
    EXPECT_EQ(host.activities.back(), "全部更新完成");
    ASSERT_EQ(host.errors.size(), 1u);  // one box for the whole update
    const std::string& box = host.errors[0];
    EXPECT_NE(box.find("4 处出错"), std::string::npos) << box;
    EXPECT_NE(box.find("《坏书》"), std::string::npos) << box;
    EXPECT_NE(box.find("二"), std::string::npos) << box;
    EXPECT_NE(box.find("404"), std::string::npos) << box;
    EXPECT_NE(box.find("四"), std::string::npos) << box;
}

// "(unclosed" is a dellink pattern that the engine rejects. Only the contents page of that book is
// requested, and neither chapter rows nor a list page are kept for it. One error box names both
// books, and UpdateState returns to 0.
TEST_F(EngineTest, ABookWithoutRuleOrWithARejectedPatternIsSkipped)
{
    AddRule("(unclosed");
    const TMType rejected = AddBook("规则错", "/r/index.htm");
    TMType ruleless = AddBook("无规则", "/n/index.htm");
    // Only the record passed to QueueBooks changes; the error shows that the rule is looked up by
    // this address.
    ruleless.address = "http://nosuch.test/n/index.htm";
    site.SetPage("/r/index.htm", TocPage({{"1.htm", "一"}}));

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({rejected, ruleless}, false); }));

    EXPECT_EQ(ChapterRows(rejected.id), "");  // nothing of a failed analysis is kept
    EXPECT_FALSE(std::filesystem::exists(BookListPagePath(rejected.id)));
    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/r/index.htm"}));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("没有找到 nosuch.test 的采集规则"), std::string::npos) << host.errors[0];
    EXPECT_NE(host.errors[0].find("《规则错》"), std::string::npos) << host.errors[0];
    EXPECT_TRUE(host.Shown("没有找到 nosuch.test 的采集规则"));
    EXPECT_EQ(engine->UpdateState, 0);
}

// A folder at the page path of chapter 100001 makes writing that page fail. Its row stays type 0,
// chapter 2 is stored as type 1, and a single error names 100001.htm.
TEST_F(EngineTest, APageThatCannotBeWrittenSkipsOnlyItsChapter)
{
    AddRule();
    const TMType book = AddBook("书", "/w/index.htm");
    site.SetPage("/w/index.htm", TocPage({{"1.htm", "一"}, {"2.htm", "二"}}));
    site.SetPage("/w/1.htm", ChapterPage("x"));
    site.SetPage("/w/2.htm", ChapterPage("y"));
    // A folder where the first chapter's page should go.
    std::filesystem::create_directories(ChapterPagePath(book.id, "100001"));

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    const std::string base = site.Address("/w/");
    EXPECT_EQ(ChapterRows(book.id), "100001|一|" + base +
                                        "1.htm|0|0\n"
                                        "100002|二|" +
                                        base + "2.htm|1|0\n");
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("100001.htm"), std::string::npos) << host.errors[0];
}

// Without an article template, QueueBooks returns without starting an update: UpdateState is
// already 0, one error names the template file, and no request is made.
TEST_F(EngineTest, AMissingTemplateStartsNothing)
{
    AddRule();
    const TMType book = AddBook("书", "/m/index.htm");
    engine->ArticleTemplate.clear();
    engine->QueueBooks({book}, false);
    EXPECT_EQ(engine->UpdateState, 0);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("Model/article.htm"), std::string::npos);
    EXPECT_TRUE(site.RequestedPaths().empty());
}

// A non-numeric end of the page range makes QueueBooks throw before anything is queued.
TEST_F(EngineTest, ANonNumericPageRangeStartsNothing)
{
    AddRule();
    TMType book = AddBook("书", "/p/list_*.htm");
    book.endadr = "x3";
    EXPECT_THROW(engine->QueueBooks({book}, false), std::runtime_error);
    EXPECT_EQ(engine->UpdateState, 0);
    EXPECT_TRUE(engine->TocQueue.empty());
}
