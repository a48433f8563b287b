/*
 * Checks how text box content is cleaned, filled with field values, searched for a station marker
 * and stored. Three tests call the free functions MakeSafeHtml and FindStationMarker with fixed
 * inputs and compare the whole result. The last test needs a project, so it runs on the graphics
 * fixture: it creates a box in a transaction, clones it and finds the clone again by id after a
 * round trip of the settings.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GraphicsTestUtils.h"
#include "domain/project/Project.h"
#include "presentation/graphics/TextBox.h"
#include "serialization/ObjectManager.h"

namespace mw::presentation::test {
namespace {

using TextBoxTest = GraphicsTest;

TEST(TextBoxHtmlTest, ResourceReferencesOtherThanHttpAreRemoved)
{
    struct Case {
        const char* html;
        const char* expected;
    };
    // The expected text is the complete output, so spacing and quoting count too. A removed
    // attribute takes the space before it along, a kept value comes back in its place with an
    // apostrophe written as &#39;, and a bare < in text becomes &lt;.
    const Case cases[] = {
        {R"html(<p>a<img src="file:///etc/passwd" width="3">b</p>)html", R"html(<p>a<img width="3">b</p>)html"},
        {R"html(<img SRC='FILE:///etc/passwd'>)html", R"html(<img>)html"},
        // A character reference must not hide the scheme.
        {R"html(<img src="fi&#108;e:///etc/passwd">)html", R"html(<img>)html"},
        {R"html(<img src="&#x66;ile:/x">)html", R"html(<img>)html"},
        {R"html(<img src=" file:/x">)html", R"html(<img>)html"},
        {R"html(<img src="relative.png"><img src="qrc:/a.png"><img src="data:image/png;base64,AA==">)html", R"html(<img><img><img>)html"},
        {R"html(<img src="https://example.org/a.png?x=1&amp;y=2" />)html", R"html(<img src="https://example.org/a.png?x=1&amp;y=2" />)html"},
        {R"html(<a href="file:///home/user">x</a><a href="#top">y</a>)html", R"html(<a>x</a><a href="#top">y</a>)html"},
        {R"html(<p style="background-image:url(file:///x.png)">t</p>)html", R"html(<p>t</p>)html"},
        {R"html(<p style="background-image:url('https://a.org/x.png')">t</p>)html",
         R"html(<p style="background-image:url(&#39;https://a.org/x.png&#39;)">t</p>)html"},
        {R"html(<p style="b\61ckground:u\72l(x)">t</p>)html", R"html(<p>t</p>)html"},
        {R"html(<span style=" font-weight:600;">b</span>)html", R"html(<span style=" font-weight:600;">b</span>)html"},
        {R"html(<link rel="stylesheet" href="https://a.org/a.css"><p>t</p>)html", R"html(<p>t</p>)html"},
        {R"html(<style>@import "file:///x.css";</style><p>t</p>)html", R"html(<p>t</p>)html"},
        {R"html(<style type="text/css">p, li { white-space: pre-wrap; }</style>)html", R"html(<style>p, li { white-space: pre-wrap; }</style>)html"},
        {R"html(<table background="/etc/x.png"><tr><td>c</td></tr></table>)html", R"html(<table><tr><td>c</td></tr></table>)html"},
        {R"html(<script>alert(1)</script>T<!-- <img src="file:/x"> -->)html", R"html(T)html"},
        {R"html(<p onclick="x()">1 < 2</p>)html", R"html(<p>1 &lt; 2</p>)html"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeSafeHtml(c.html), c.expected) << c.html;
    }
}

TEST(TextBoxHtmlTest, FieldValuesAreEscapedAndOnlyTextContentIsSubstituted)
{
    // Returning nullopt is different from returning an empty string: an unknown field stays in the
    // text with its brackets, as [unknown] shows.
    const TextFieldResolver resolver = [](const std::string& field) -> std::optional<std::string> {
        if (field == "name") {
            return std::string(R"html(<b>Road</b> & "x")html");
        }
        if (field == "image") {
            return std::string(R"html(<img src="file:///etc/passwd">)html");
        }
        return std::nullopt;
    };
    // The same [name] stands in an attribute and in the text. The attribute keeps it literally and
    // the text gets the escaped value. The &amp; already in the markup stays as it is, so a value
    // is escaped before insertion and the result is not escaped a second time.
    EXPECT_EQ(MakeSafeHtml(R"html(<p title="[name]">[name] &amp; [unknown] [image]</p>)html", resolver),
              R"html(<p title="[name]">&lt;b&gt;Road&lt;/b&gt; &amp; &quot;x&quot; &amp; [unknown] )html"
              R"html(&lt;img src=&quot;file:///etc/passwd&quot;&gt;</p>)html");
}

TEST(TextBoxHtmlTest, StationMarkerIsTheFirstMatchWhateverTheLocale)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // Both comma and point separate decimals, a sign and a missing leading digit are accepted, and
    // an @ without a number right after it gives nullopt rather than 0.
    const Case cases[] = {
        {"from @150 to @300", 150.0}, {"@-2,5", -2.5}, {"@+12.25 m", 12.25},
        {"at @.5", 0.5},              {"mail@ x", std::nullopt}, {"no marker", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindStationMarker(c.text), c.expected) << c.text;
    }
}

TEST_F(TextBoxTest, ValuesSurviveCloneAndRoundTrip)
{
    // The text mixes two-byte and three-byte UTF-8 characters with a line break between the
    // paragraphs, so the comparison after the round trip covers each of them.
    const std::string text = "<p>Tie \xC3\xA4\xE2\x82\xAC line one</p>\n<p>@1,5 <b>two</b></p>";
    TextBox* box = InTransaction([&] {
        // A width of -1 is what makes IsFitToText true below, while the height stays an ordinary
        // 40.
        auto* created = new TextBox(text, 12.5, -3.0, -1, 40, View());
        created->NotifyCreated();
        created->link.Set(&GetProject());
        return created;
    });
    EXPECT_TRUE(box->IsFitToText());
    // The marker @1,5 is found although it stands inside the second paragraph's tags.
    EXPECT_EQ(box->FindStationMarker(), 1.5);
    TextBox* clone = InTransaction([&] { return box->Clone(); });
    // The clone goes directly above its source in the view's list, not simply to the top.
    EXPECT_EQ(View().IndexOfGraphicsObject(clone), View().IndexOfGraphicsObject(box) + 1);
    EXPECT_EQ(clone->link(), &GetProject());

    // The restored box is a different object, so the id is the link between the two.
    const auto id = clone->GetObjectId();
    Settings& settings = RoundTripSettings();
    auto* restored = dynamic_cast<TextBox*>(settings.GetManager().GetObjectManager().GetObject(id));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->text(), text);
    EXPECT_EQ(restored->x(), 12.5);
    EXPECT_EQ(restored->y(), -3.0);
    EXPECT_EQ(restored->width(), -1);
    EXPECT_EQ(restored->height(), 40);
}

}  // namespace
}  // namespace mw::presentation::test
