// The safe profile's filters: a table of cases for markup and for style sheets, run over every
// kernel of the family, whole and fed in pieces cut at random places, and random texts compared
// with the plain kernel.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/filter_text.h"
#include "engine/kernels/safe/script_text.h"
#include "engine/safe_filter.h"
#include "kernels/kernel_support.h"
#include "support/notation.h"

namespace tersanova {
namespace {

using testing::Bytes;

// The kernels of both profiles are those of the levels: the safe filters of each.
std::vector<std::string> SafeKernelNames() { return testing::KernelNames(); }

// Looks up the safe filters of the kernel with this name. An unknown name ends in the logic_error
// that KernelNamed throws, so a misspelt name stops the test rather than testing nothing.
const SafeKernel& SafeKernelNamed(const std::string& name) {
    // The safe pointer must be set for each kernel that SupportedKernels lists, because the tests
    // built from that list all reach their filters through this line.
    return *testing::KernelNamed(name).safe;
}

// The text fed to the filter in pieces that end at the given cuts (each call gets what the one
// before left, with the next piece after it), the output ending at an inaccessible page.
std::string FeedInPieces(SafeFilterFunction filter, const std::string& text,
                         std::vector<std::size_t> cuts, const SafeState& start = SafeState()) {
    // One arena is shared by all calls and all kernels, so each run overwrites the output bytes of
    // the one before. At throws a length_error for a piece larger than the arena, so a text passed
    // whole has to stay within these 2 MiB.
    static testing::GuardedArena target(std::size_t{1} << 21);  // a script held back whole fits
    // Callers may give cuts in any order and with duplicates. The loop only moves forward through
    // the text, so the cuts have to rise.
    std::sort(cuts.begin(), cuts.end());
    // The end of the text is a cut as well, which guarantees one call with last set, even for an
    // empty text. With 5 bytes and a cut at 5 the cuts become 5 and 5: the first call sees all the
    // text without being told that it ends, and the second gets whatever was left, perhaps
    // nothing, with last set.
    cuts.push_back(text.size());
    // The filter changes its state from call to call. Working on a copy lets a caller use one
    // start state for many runs.
    SafeState state = start;
    std::string out;
    // Counts the bytes of the text consumed so far; the next piece starts here, not at the
    // previous cut.
    std::size_t settled = 0;
    for (std::size_t c = 0; c < cuts.size(); ++c) {
        // With sorted cuts and a filter that consumes no more than it is given, this is simply the
        // cut. The max matters when a filter reports too much: without it the subtraction below
        // would wrap round to a huge length.
        const std::size_t end = std::max(cuts[c], settled);
        const bool last = c + 1 == cuts.size();
        // Joins what the last call left with the bytes up to the next cut. For the text "abcd" cut
        // at 2, a first call that consumes 1 of "ab" is followed by a call on "bcd".
        const std::string piece = text.substr(settled, end - settled);
        // The output gets exactly as much room as the piece has bytes. A filter that writes even
        // one byte more than it was given hits the inaccessible page and stops the test.
        char* dst = target.At(piece.size());
        const FilterResult result = filter(piece.data(), piece.size(), dst, state, last);
        // These two checks do not stop the run, so the final output is still compared and the
        // failure also shows what the filter produced.
        EXPECT_LE(result.consumed, piece.size());
        // Holds for each single call, not just for the total: output never gets ahead of the input
        // it came from. A decoded reference fits this rule, as "&copy;" is 6 bytes and the
        // character in UTF-8 is 2.
        EXPECT_LE(result.written, result.consumed);
        // The output has to be copied out before the next call, which may write over the same
        // place in the arena.
        out.append(dst, result.written);
        settled += result.consumed;
    }
    // The last call may leave nothing behind. Without this check a filter that drops the end of
    // the text, where the expected output happens to lack it too, would pass.
    EXPECT_EQ(settled, text.size());
    return out;
}

// With no cuts there is one call that gets the entire text with last set, so nothing has to be
// held back from one call to the next.
std::string Whole(SafeFilterFunction filter, const std::string& text) {
    return FeedInPieces(filter, text, {});
}

// Draws zero to five cuts, each from 0 up to and including length. They are left unsorted because
// FeedInPieces sorts them. Two equal cuts are useful: the second of the calls gets no new bytes
// and sees just what the first one left. For an empty text each cut is 0.
std::vector<std::size_t> RandomCuts(std::mt19937& rng, std::size_t length) {
    std::uniform_int_distribution<std::size_t> at(0, length);
    std::vector<std::size_t> cuts(rng() % 6);
    for (std::size_t& cut : cuts) cut = at(rng);
    return cuts;
}

// One row of a table: what goes in, what must come out, and a few words on the rule it shows. The
// members point at string literals, which live as long as the program, so rows can be copied
// freely into test parameters.
struct SafeCase {
    // Written in the readable notation that Bytes turns into the real text, where a middle dot is
    // a space and "∅" stands for the empty text. It has to go through Bytes before it reaches a
    // filter.
    const char* input;
    // In the same notation as input. A row whose output equals its input states that the filter
    // must leave that text alone.
    const char* output;
    // Not used by any check; it is printed with a failure to say which rule was broken.
    const char* shows;
};

// ExpectCase runs these rows at the start of a page and again after a word and a "<b>" tag, so a
// row fits here only if both places give the same output. Where the result depends on the body not
// having started, the row belongs in kPageStartCases: there "·␍␊a·␊" gives "a·", while after a
// word the first run would leave a space.
const SafeCase kMarkupCases[] = {
    {"∅", "∅", "empty text"},
    {"a··b␍␊⇥c", "a·b·c", "whitespace runs in text become one space"},
    {"a␊b", "a·b", "a line break between words is a space"},
    {"a·␊", "a·", "whitespace at the end of the text is one space"},
    {"<p>·␊·Hello·␊·world·␊</p>", "<p>·Hello·world·</p>", "beside block tags, one space"},
    {"<div>␊··<span>x</span>··␊</div>", "<div>·<span>x</span>·</div>", "any element may be inline"},
    {"a·<b>x</b>·c", "a·<b>x</b>·c", "inline tags keep one space"},
    {"a··<br>··b", "a·<br>·b", "br is no block"},
    {"<LI>·x·</LI>␊·<Li>·y", "<LI>·x·</LI>·<Li>·y", "list items shown inline keep their gaps"},
    {"<td>1</td>␊<td>2</td>", "<td>1</td>·<td>2</td>", "table cells"},
    {"x·<meta·a>·y·<TITLE>·t··</title>·z", "x·<meta·a>·y·<TITLE>·t··</title>·z",
     "head content in the body keeps its runs, a title its text"},
    {"x·<htmlx>·y·<metas>·z·<heads>·w", "x·<htmlx>·y·<metas>·z·<heads>·w",
     "names that only start like head names"},
    {"x·<d\x01iv>·y·<DIV\xc2\xa0>·z", "x·<d\x01iv>·y·<DIV\xc2\xa0>·z", "odd bytes in names"},
    {"<scripts>··a··</scripts>", "<scripts>·a·</scripts>", "a longer name is no script"},
    {"<a··href=\"x\"␊··class='y'>t</a>", "<a·href=x·class=y>t</a>", "runs inside a tag"},
    {"<a·title=\"a··b␊c\">", "<a·title=\"a··b␊c\">", "quoted values stay byte for byte"},
    {"<a·title=\"x>y··z\">", "<a·title=\"x>y··z\">", "a '>' inside quotes does not end the tag"},
    {"<a·title=it's··x>", "<a·title=it's·x>", "a quote inside an unquoted value is a byte"},
    {"<a·title=\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"·b\"c>d··e\">"
     "fyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
     "<a·title=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx·b\"c>d·e\">"
     "fyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
     "a quote after a long value and no '=' is a byte"},
    {"<a·href=\"x/\">·<br·/>·<IMG·src=\"a.png\"·/>·<x·a=\"b\"·/>·<x·a·/>",
     "<a·href=x/>·<br>·<IMG·src=a.png>·<x·a=b·/>·<x·a/>",
     "a void element's slash goes; elsewhere a space stays before '/>' after an unquoted value"},
    {"<input·title=\"a=b\"·x='it\"s'·y=\"`q`\"·z=\"<\">",
     "<input·title=\"a=b\"·x='it\"s'·y=\"`q`\"·z=\"<\">",
     "values that need their quotes keep them"},
    {"<a·href=\"\">x</a>·<input·value=''·b>·<p·a=\"\"b>·<p·a=\"\"/>·<br·a=\"\"/>",
     "<a·href>x</a>·<input·value·b>·<p·a=\"\"b>·<p·a=\"\"/>·<br·a>",
     "an empty value is no value, unless a name or a slash would join the name"},
    {"<a·title='x'b·c=\"d\"e>", "<a·title='x'b·c=\"d\"e>",
     "a value right before a name keeps its quotes"},
    {"<p·class=\"a\"·>x</p··>·<a·b·/>·<a·/·b>·<a·b·=·c>", "<p·class=a>x</p>·<a·b/>·<a·/·b>·<a·b=c>",
     "whitespace before '>' and '/>' and around '=' goes"},
    {"<a·href=x·/>·<a·b=·/>", "<a·href=x·/>·<a·b=/>", "unquoted values stay as they are"},
    {"<a·href·=··\"x··y\">", "<a·href=\"x··y\">", "whitespace around '='"},
    {"x·<!--·note·-->·y", "x·y", "a comment goes, the runs around it are one"},
    {"<p>x</p>·<!--·c·-->·<p>y</p>", "<p>x</p>·<p>y</p>", "comment between blocks"},
    {"x<!---->y·a<!--·c·-->b·&amp;<!--d-->&lt;·e<!--f--><!--g-->h",
     "x<!---->y·a<!--·c·-->b·&amp;<!--d--><·e<!--g-->h",
     "a comment between two text characters stays: it keeps the text nodes apart"},
    {"a<!--x-->·b·<!--y-->c·d<!--z--><i>e</i><!--w-->f", "a·b·c·d<i>e</i>f",
     "beside whitespace or a tag a comment goes"},
    {"<<!---->p>·&am<!--a-->p;·&#6<!---->5;·x<!--b--><!--c-->·y<!--d-->·z·&<!---->x",
     "<<!---->p>·&am<!--a-->p;·&#6<!---->5;·x·y·z·&<!---->x",
     "a comment stays where its two sides would join into a tag or a longer reference"},

    {"a<!-->b", "a<!-->b", "abruptly closed comment stays"},
    {"a<!--->b", "a<!--->b", "abruptly closed comment with a dash stays"},
    {"a<!--·x·--!>·b·-->c", "a<!--·x·--!>·b·-->c", "a comment that browsers end early stays"},
    {"<!--[if·IE]>··<p>x</p>··<![endif]-->", "<!--[if·IE]>··<p>x</p>··<![endif]-->",
     "conditional comment"},
    {"a<!--[if·!IE]><!-->·<p>x</p>·<!--<![endif]-->",
     "a<!--[if·!IE]><!-->·<p>x</p>·<!--<![endif]-->", "downlevel-revealed conditional comment"},
    {"a<![if·!IE]>··x··<![endif]>", "a<![if·!IE]>·x·<![endif]>", "downlevel-revealed brackets"},
    {"<!--#include·virtual=\"a.html\"·-->", "<!--#include·virtual=\"a.html\"·-->", "include"},
    {"<?php··echo·'a··b';·?>··x", "<?php··echo·'a··b';·?>·x", "php block"},
    {"<%··Response.Write(\"a\")·%>", "<%··Response.Write(\"a\")·%>", "asp block"},
    {"a·<?php·echo·1;", "a·<?php·echo·1;", "php block to the end of the file"},
    {"<![CDATA[··a␊<b>··]]>", "<![CDATA[··a␊<b>··]]>", "CDATA section"},
    {"<pre>·a␊··b␍␊</pre>·x", "<pre>·a␊··b␍␊</pre>·x", "pre contents byte for byte"},
    {"<PRE·class=x>a··<b>b</b>··</Pre>", "<PRE·class=x>a··<b>b</b>··</Pre>", "pre in any case"},
    {"<pre>a·<!--·</pre>·-->··b</pre>", "<pre>a·<!--·</pre>·-->··b</pre>", "comment in pre"},
    {"<pre>a<pre>··b</pre>··c</pre>", "<pre>a<pre>··b</pre>··c</pre>", "nested pre"},
    {"<pre·class=\"x\">␊a··<span·class=\"k\"··>b</span>··␊</pre>··c",
     "<pre·class=x>␊a··<span·class=k>b</span>··␊</pre>·c",
     "tags in pre are made short, its text stays"},
    {"<listing>a··<b>x</b>··</listing>··<pre><i>··</i></pre>··c",
     "<listing>a··<b>x</b>··</listing>·<pre><i>··</i></pre>·c", "listing as pre"},
    {"<pre>a<table><td>··b</pre>··c", "<pre>a<table><td>··b</pre>··c",
     "a pre's end tag the parser may ignore keeps every later run"},
    {"<pre>a</prefix>··b</pre>", "<pre>a</prefix>··b</pre>", "another tag with pre's letters"},
    {"<textarea>·a··␊</textarea>", "<textarea>·a··␊</textarea>", "textarea"},
    {"<script>//·a␊b();··<!--·c·--></script>", "<script>b();·<!--·c·--></script>",
     "script with a line comment and a markup comment"},
    {"<script>a=\"</scripts>\"··</SCRIPT>", "<script>a=\"</scripts>\"</SCRIPT>",
     "script ends at its own end tag"},
    {"<style>·a··{·}·</style>", "<style>a{}</style>",
     "a style element's contents are a style sheet"},
    {"<STYLE·media=print>␊/*·c·*/·p··{·color:·\"a··b\"·}␊</styles></Style␊>",
     "<STYLE·media=print>p{color:\"a··b\"}</styles></Style>",
     "style sheet rules in a style element, up to its own end tag"},
    {"<style>·a··{·}·</style", "<style>·a··{·}·</style", "an unclosed style element stays"},
    {"<script>·x··", "<script>·x··", "unclosed script keeps the rest"},
    {"a··<!--·open··", "a·<!--·open··", "unclosed comment keeps the rest"},
    {"a··<div·class=\"x··", "a·<div·class=\"x··", "unclosed tag keeps the rest"},
    {"a··<span··id=x", "a·<span··id=x", "unclosed inline tag keeps the rest"},
    {"1·<·2··and·3>2", "1·<·2·and·3>2", "a '<' that starts no tag is text"},
    {"a</·b>", "a</·b>", "'</' without a name"},
    {"a<", "a<", "'<' at the end"},
    {"x\f·y", "x·y", "form feed is whitespace"},
    {"<ul><li>a</li><li>b</li></ul>", "<ul><li>a<li>b</ul>",
     "list items end at the next or the list's end"},
    {"<ul><li>a</li>·<li>b</li>·</ul>", "<ul><li>a</li>·<li>b</li>·</ul>",
     "an end tag stays before whitespace"},
    {"<ul><li>a</li><!--c--><li>b</li></ul>", "<ul><li>a</li><li>b</ul>", "and before a comment"},
    {"<OL><li>a</LI></ol>", "<OL><li>a</ol>", "names in any case"},
    {"<ul><li>a<li>b</li></ul>", "<ul><li>a<li>b</ul>", "an item closed by the next one"},
    {"<ul><li><span>a</span></li><li><div>b</li></ul>",
     "<ul><li><span>a</span><li><div>b</li></ul>",
     "an end tag that closes more than the current node stays, and all after it"},
    {"<div><p>a</p></div><p>b</p><hr><p>c</p><ul>", "<div><p>a</div><p>b<hr><p>c<ul>",
     "paragraphs end before blocks and at their parent's end"},
    {"<p>a<div>b</div></p><div>", "<p>a<div>b</div></p><div>",
     "a paragraph the parser closed: its stray end tag makes one"},
    {"<p>a<b>b</p><div>", "<p>a<b>b</p><div>", "a paragraph with an open element stays"},
    {"<p>a</p><table>", "<p>a</p><table>", "a table closes a paragraph in some modes only"},
    {"<form><p>a</p><form></form>", "<form><p>a</p><form></form>",
     "a form inside a form is ignored, and closes nothing"},
    {"<dl><dt>a</dt><dd>b</dd><dt>c</dt><dd>d</dd></dl>", "<dl><dt>a<dd>b<dt>c<dd>d</dl>",
     "definition lists"},
    {"<table><tr><td>1</td><td>2</td></tr><tr><th>3</th></tr></table>",
     "<table><tr><td>1<td>2<tr><th>3</table>", "table rows and cells"},
    {"<table><thead><tr><th>h</th></tr></thead><tbody><tr><td>1</td></tr></tbody></table>",
     "<table><thead><tr><th>h<tbody><tr><td>1</table>", "table sections"},
    {"<select><option>a</option><option>b</option></select>",
     "<select><option>a</option><option>b</option></select>", "options keep theirs"},
    {"<svg><p>x</p></svg><ul><li>a</li></ul>", "<svg><p>x</p></svg><ul><li>a</li></ul>",
     "HTML names inside SVG: the picture is lost"},
    {"<noscript>··<ul><li>a</li></ul>··<style>a··{}</style></noscript>··<iframe>··x</iframe>··",
     "<noscript>··<ul><li>a</li></ul>··<style>a··{}</style></noscript>·<iframe>··x</iframe>·",
     "noscript and iframe may be text to the parser: copied"},
    {"<ul><li>a</li><li·class=x>b</li><link></ul>", "<ul><li>a<li·class=x>b</li><link></ul>",
     "a name that only starts like li"},
    {"<p·style=\"white-space:pre\">··a␊</p>··b", "<p·style=white-space:pre>··a␊</p>··b",
     "a style attribute that names white-space keeps the page's whitespace"},
    {"<p·style=\"white-space:·nowrap\">··a··</p>··<b·style='WHITE-SPACE:normal;x:y'>··b",
     "<p·style=white-space:nowrap>·a·</p>·<b·style=WHITE-SPACE:normal;x:y>·b",
     "white-space values that collapse whitespace keep nothing"},
    {"a··<style>*{White-Space:pre}</style>··b␊⇥c", "a·<style>*{White-Space:pre}</style>··b␊⇥c",
     "so does a style element's rule for every element"},
    {"a··<style>p{color:red}td·>·div.verse,#x,CODE{white-space:pre-wrap}</style>··b··<div·"
     "class=\"a·VERSE\">··c··</div>··d",
     "a·<style>p{color:red}td>div.verse,#x,CODE{white-space:pre-wrap}</style>·b·<div·"
     "class=\"a·VERSE\">··c··</div>··d",
     "a rule for a class keeps whitespace from the first element of that class on"},
    {"x<style>#x,code{white-space:pre}</style>··<b·id=y>··a</b>··<code>··b",
     "x<style>#x,code{white-space:pre}</style>·<b·id=y>·a</b>·<code>··b", "... of an element name"},
    {"x<style>@media·print{pre,.a{white-space:pre}}</style>··<b·class=b>··a··</b>··<p·id=a>··b",
     "x<style>@media·print{pre,.a{white-space:pre}}</style>·<b·class=b>·a·</b>·<p·id=a>·b",
     "rules in media blocks; a rule for pre keeps nothing more"},
    {"<style>a:not(.x){white-space:pre}</style>··b", "<style>a:not(.x){white-space:pre}</style>··b",
     "selectors that cannot be read keep every run from there on"},
    {"<style>.a{b{white-space:pre}}</style>··b", "<style>.a{b{white-space:pre}}</style>··b",
     "a nested rule keeps every run from there on"},
    {"x<style>.x{white-space:pre}</style>··<b·class=\"y&#9;x\">··a",
     "x<style>.x{white-space:pre}</style>·<b·class=y&#9;x>··a",
     "a class written with references may be the one"},
    {"<style>white-spac</style>e··b", "<style>white-spac</style>e·b",
     "the word must stand inside the style element"},
    {"<text·xml:space=preserve>··a</text>", "<text·xml:space=preserve>··a</text>",
     "SVG's xml:space"},
    {"<td·style=\"width:·33%;·vertical-align:·top;·\">x<b·style=\"a:·'b;··c'\"·/>"
     "<i·style=\"b:·&quot;x\">·<i·style=\"··\"·STYLE=\"a·:·b\">",
     "<td·style=width:33%;vertical-align:top>x<b·style=\"a:'b;··c'\"/>"
     "<i·style='b:·\"x'>·<i·style·STYLE=\"a·:b\">",
     "style attributes are made short as style sheets; one with references only loses those"},
    {"<p·style=\"--x:··a··b;·color:·red\">", "<p·style=\"--x:··a··b;color:red\">",
     "a style attribute's custom property keeps its value"},
    {"<img·alt=\"Logo\"/><br·class=\"a\"··/><x·y=\"z\"/>", "<img·alt=Logo><br·class=a><x·y=\"z\"/>",
     "a void element's value before its dropped slash needs no quotes"},
    {"<p·=\"x>y\"··a>··b·<p·a=b=\"c>d\">··e·<p·a=b=\"c·d=\">e··f\">··g·<p·c=d>·<p·c=\"d\"=\"\">",
     "<p·=\"x>y\"·a>·b·<p·a=b=\"c>d\">·e·<p·a=b=\"c·d=\">e··f\">·g·<p·c=d>·<p·c=\"d\"=\"\">",
     "a tag the tokenizer reads otherwise (a name from '=', quotes in an unquoted value) stays "
     "whole"},
    {"<a·title=\"whitespace·space\">··b", "<a·title=\"whitespace·space\">·b",
     "other words with 'space'"},
    {"a\xc2\xa0·b", "a\xc2\xa0·b", "no-break space is no whitespace"},
    {"&lt;·&gt;·&quot;x&quot;·&apos;&#39;&#x27;&#X2a;·a&amp;·b·&#0065;&#33;·&lt;3·&lt;",
     "<·>·\"x\"·'''*·a&·b·A!·<3·<", "references become their characters"},
    {"&amp;lt;·&amp;#35;·&amp;&amp;·&amp;;·&amp;<b>·&amp;x",
     "&amp;lt;·&amp;#35;·&amp;&·&amp;;·&amp;<b>·&amp;x",
     "an '&' stays a reference before what could make it one"},
    {"&lt;b·&lt;/p·&lt;!--·&lt;?x·&lt;%·&lt;&lt;·&lt;&amp;·x",
     "&lt;b·&lt;/p·&lt;!--·&lt;?x·&lt;%·&lt;<·&lt;&·x",
     "a '<' stays a reference before what could make it a tag"},
    {"&#32;&#x9;&#10;&#13;&#12;|&#0;&#1;&#127;&#150;&#x9F;|&#xD800;&#xFFFE;&#x10FFFF;&#xFDD0;"
     "|&#x110000;&#99999999999;&#x;&#;&#65",
     "&#32;&#x9;&#10;&#13;&#12;|&#0;&#1;&#127;&#150;&#x9F;|&#xD800;&#xFFFE;&#x10FFFF;&#xFDD0;"
     "|&#x110000;&#99999999999;&#x;&#;&#65",
     "whitespace, controls, windows-1252 numbers, surrogates, noncharacters and broken numbers "
     "stay"},
    {"&notin;·&Lt;·&copy·2024·&amp·x·&AMP;·&#0000000000000000000000000000065;",
     "&notin;·&Lt;·&copy·2024·&amp·x·&AMP;·&#0000000000000000000000000000065;",
     "names not in the table, without ';' or too long stay"},
    {"&eacute;·&#233;·&nbsp;·&#x2014;", "&eacute;·&#233;·&nbsp;·&#x2014;",
     "characters outside ASCII only in a UTF-8 page"},
    {"x&#65;·&#35;&#65;·&am&#112;;·&&#35;65;·&#65;&#66;·&#59;",
     "x&#65;·#&#65;·&am&#112;;·&&#35;65;·A&#66;·;",
     "a letter, digit, '#' or ';' after what could begin a reference stays one"},
    {"<&#98;>·<&lt;·</&#98;>·</·&gt;·x>", "<&#98;>·<&lt;·</&#98;>·</·&gt;·x>",
     "after a '<' that starts nothing, and in \"</\" comments"},
    {"a·<!--·&lt;·-->&lt;·<!--[if·IE]>&lt;<![endif]-->·<![CDATA[&lt;]]>·<?php·&lt;·?>",
     "a·<·<!--[if·IE]>&lt;<![endif]-->·<![CDATA[&lt;]]>·<?php·&lt;·?>",
     "not in comments, CDATA sections or server blocks"},
    {"<pre>&lt;</pre><script>&lt;</script><textarea>&lt;</textarea><title>&lt;</title>&lt;",
     "<pre>&lt;</pre><script>&lt;</script><textarea>&lt;</textarea><title>&lt;</title><",
     "not in elements whose contents are copied"},
    {"<p·style=\"white-space:pre\">··&lt;&amp;·&#x41;</p>",
     "<p·style=white-space:pre>··&lt;&·A</p>", "in text whose whitespace is kept too"},
    {"<a·title=\"&lt;b&gt;\"·alt=\"&#65;\"·href=\"?a=1&amp;b=2\"·rel=\"x&amp;·y\"·c=&lt;x&gt;·d=&"
     "amp;>",
     "<a·title=\"<b>\"·alt=A·href=\"?a=1&amp;b=2\"·rel=\"x&·y\"·c=\"<x>\"·d=&>",
     "values: references decoded, quotes as the decoded value needs"},
    {"<a·title=\"say·&quot;hi&#34;\"·alt='it&#39;s·&quot;x&quot;'·b='\"a\"·&#39;'·c=\"&#34;\">",
     "<a·title='say·\"hi\"'·alt=\"it's·&quot;x&quot;\"·b='\"a\"·&#39;'·c='\"'>",
     "quotes in decoded values: the other quote, or &quot;, or the value as it was"},
    {"<a·b=\"&eacute;\"·c=\"&notin;\"·d=\"&copy\"·e=\"&#65;&#66;\"·f=\"&copy&#61;x\"·g=\"&lt;\"/>",
     "<a·b=&eacute;·c=&notin;·d=&copy·e=A&#66;·f=&copy&#61;x·g=\"<\"/>",
     "values keep the references that must stay"},
    {"<p·style=\"white&#45;space:pre\">··a</p>··b", "<p·style=white-space:pre>··a</p>··b",
     "a style attribute read decoded for white-space"},
};

// Scripts end where the HTML tokenizer ends them: "<!--" escapes their data, "<script" in it
// escapes it twice over, where "</script" ends nothing.
const SafeCase kScriptCases[] = {
    {"<p><script>a=\"<!--<script>\";b=\"</script>\";//c␊d()</script>··x",
     "<p><script>a=\"<!--<script>\";b=\"</script>\";d()</script>·x",
     "a double-escaped end tag does not end the script"},
    {"<p><script·type=text/plain>a=\"<!--<script>\";b=\"</script>\";//c␊d()</script>··x",
     "<p><script·type=text/plain>a=\"<!--<script>\";b=\"</script>\";//c␊d()</script>·x",
     "the same for a script copied as it is"},
    {"<p><script><!--␊f()␊//--></script>··x", "<p><script><!--␊f()␊//--></script>·x",
     "\"<!--\" and \"-->\" around a script"},
    {"<p><script><!--·a·</script>··x", "<p><script><!--·a·</script>·x", "escaped data ends too"},
    {"<p><script><!--<script>-->··</script>··x", "<p><script><!--<script>-->··</script>·x",
     "\"-->\" ends a double escape"},
    {"<p><SCRIPT><!--<Script/></SCRIPT␊>··</script>x",
     "<p><SCRIPT><!--<Script/></SCRIPT␊></script>x",
     "names in any case, ended by '/' or whitespace"},
    {"<p><script><!--<scripts></script>··x<script><!-</script>··y",
     "<p><script><!--<scripts></script>·x<script><!-</script>·y",
     "a longer name, or no whole \"<!--\", escapes nothing"},
    {"<p><script><!--<script>--->␊</script>␊·x", "<p><script><!--<script>---></script>·x",
     "any number of dashes before '>'"},
    {"<p><script><!--<script>·a", "<p><script><!--<script>·a", "a script never ended"},
};

// An HTML script's text made small as its type says, where the tokenizer reads it as script data.
const SafeCase kInlineScriptCases[] = {
    {"<p><script>·var··a·=·1;··//·c␊b()␊</script>··x", "<p><script>var·a=1;b()</script>·x",
     "no type: JavaScript"},
    {"<script·type=\"·MODULE·\">·import·{a}·from·\"./a.js\";␊a()·</script>",
     "<script·type=\"·MODULE·\">import{a}from\"./a.js\";a()</script>",
     "a module, its type in any case and with whitespace around"},
    {"<script·language=JavaScript>·a··=·1·</script><script·language=vbscript>·a··=·1·</script>",
     "<script·language=JavaScript>a=1</script><script·language=vbscript>·a··=·1·</script>",
     "language stands for the type"},
    {"<script·type=\"application/ld+json\">·{·\"a\"·:·[·1,·\"b··c\"·]·}·</script>",
     "<script·type=application/ld+json>{\"a\":[1,\"b··c\"]}</script>", "JSON-LD"},
    {"<script·type=\"text/template\">·<b>··{{x}}··</b>·</script>",
     "<script·type=text/template>·<b>··{{x}}··</b>·</script>", "a template stays"},
    {"<script·type=\"text&#47;javascript\">·a··=·1·</script><script·type=text/plain·"
     "type=module>·a··=·1·</script>",
     "<script·type=text/javascript>·a··=·1·</script><script·type=text/plain·"
     "type=module>·a··=·1·</script>",
     "the type as written, and the first of two, decide"},
    {"<p><script>·a·=·\"<!--<script>\"·;·b·=·\"</script>\"·;·//·c␊d()·</script>··x",
     "<p><script>a=\"<!--<script>\";b=\"</script>\";d()</script>·x",
     "\"<!--\" and \"</script>\" in strings: the same end"},
    {"<script>·r·=·/<\\/script>/g·;··/*·c·*/·x·=·a·/·b·/·2·</script>",
     "<script>r=/<\\/script>/g;x=a/b/2</script>", "a regular expression, a comment, divisions"},
    {"<script>·a·<·!--b·</script>", "<script>a<·!--b</script>",
     "no \"<!--\" is made: '<' is never joined to what follows"},
    {"<script>·var··a·=·1", "<script>·var··a·=·1", "an unclosed script stays"},
    {"<script>·a··=·\"", "<script>·a··=·\"", "an unreadable script stays"},
    {"<svg><script>·a··=·1·</script></svg><script>·a··=·1·</script>",
     "<svg><script>·a··=·1·</script></svg><script>·a··=·1·</script>",
     "in svg a script stays, and after it (the open elements are not followed in svg)"},
    {"<b><i></b><svg><script>·a··=·1·</script></svg>",
     "<b><i></b><svg><script>·a··=·1·</script></svg>",
     "svg may be open where the open elements are not known"},
    {"<script></script><script>··</script>x", "<script></script><script></script>x",
     "empty scripts"},
};

// An XML document (xml_file) keeps its quotes, end tags and references; its scripts and style
// sheets are raw contents, ended by their first end tag.
const SafeCase kXmlCases[] = {
    {"<?xml·version=\"1.0\"?>␊<a·b=\"c\"··/>", "<?xml·version=\"1.0\"?><a·b=\"c\"·/>", "quotes"},
    {"<ul><li>a</li><li>b</li></ul>", "<ul><li>a</li><li>b</li></ul>", "end tags"},
    {"<a·b=\"&lt;\">&lt;&amp;·x</a>", "<a·b=\"&lt;\">&lt;&amp;·x</a>", "references"},
    {"<p><script><!--<script></script>··x<style>·a··{}</style>",
     "<p><script><!--<script></script>·x<style>·a··{}</style>", "raw contents"},
};

// An SVG image: XML whose style elements hold style sheets, filtered as a .css file is where XML
// reads their bytes as the sheet's.
const SafeCase kSvgCases[] = {
    {"<svg><style>␊··.a··{·fill:·red;·}␊</style></svg>", "<svg><style>.a{fill:red}</style></svg>",
     "a style sheet"},
    {"<style·type=\"text/css\"><![CDATA[␊·.a·>·b··{·fill:·red·}␊]]></style>",
     "<style·type=\"text/css\"><![CDATA[.a>b{fill:red}]]></style>", "a CDATA section's sheet"},
    {"<style>␊<![CDATA[·a·{}·]]>␊</style>", "<style><![CDATA[a{}]]></style>",
     "whitespace around the section is the sheet's"},
    {"<style><![CDATA[]]></style><style>··</style>", "<style><![CDATA[]]></style><style></style>",
     "empty sheets"},
    {"<style>·a·{·content:·\"&amp;\"·}·</style>", "<style>·a·{·content:·\"&amp;\"·}·</style>",
     "a reference: kept as it is"},
    {"<style>·a·{}·<!--·c·-->·</style>", "<style>·a·{}·<!--·c·-->·</style>", "a comment"},
    {"<style><![CDATA[·a{}·]]>·b·{}</style>", "<style><![CDATA[·a{}·]]>·b·{}</style>",
     "text after the section"},
    {"<style><![CDATA[·a{}]]]]><![CDATA[>·]]></style>",
     "<style><![CDATA[·a{}]]]]><![CDATA[>·]]></style>", "two sections"},
    {"<style>·a[x=y]]/*·c·*/>b{}·</style>", "<style>·a[x=y]]/*·c·*/>b{}·</style>",
     "a comment whose going would make \"]]>\", which no XML text holds"},
    {"<Style>·a··{}·</Style><style>·b··{}·</STYLE>", "<Style>·a··{}·</Style><style>·b··{}·</STYLE>",
     "XML names keep their case: Style is another element"},
    {"<text>··a··</text>··<style>·a··{}·</style><text>··b</text>",
     "<text>··a··</text>··<style>a{}</style><text>··b</text>",
     "after a text element, whose whitespace stays, a sheet is still filtered"},
    {"<g·xml:space=\"preserve\">··<style>·a··{}·</style>··</g>",
     "<g·xml:space=\"preserve\">··<style>a{}</style>··</g>", "and under xml:space"},
    {"<g>··<style>·a··{}·", "<g>·<style>·a··{}·", "a style element not closed"},
    {"<style/><rect/>··<style>a·{}</style>", "<style/><rect/>··<style>a·{}</style>",
     "one that closes itself: what follows up to an end tag stays as it was"},
};

const SafeCase kCssCases[] = {
    {"∅", "∅", "empty text"},
    {"a··{·--x:··1··2·;--y:{·a··b·};·b:··c;--z:·\"s;\"·/*·c·*/}·--w:·a··b",
     "a{--x:··1··2·;--y:{·a··b·};b:c;--z:·\"s;\"·/*·c·*/}--w:·a··b",
     "custom properties keep their values as written"},
    {"a··{␍␊⇥color:·red;␊}␊", "a{color:red}", "runs go beside punctuation, and ends"},
    {"a··b·,·c··>·d·:hover·{·margin:·1px··-2px·!important·;·b:·c·;·}",
     "a·b,c>d·:hover{margin:1px·-2px!important;b:c}",
     "a run that separates stays one space; the last ';' of a block goes"},
    {"a{width:calc(·1px·+·2px·);background:url(·a.png·)·no-repeat}",
     "a{width:calc(1px·+·2px);background:url(a.png)·no-repeat}", "calc() keeps its spaces"},
    {"a{b:c;/*·x·*/}·d{e:\"f;\"}·g{h:i\\;}·j{k:l;/*!·m·*/}",
     "a{b:c}d{e:\"f;\"}g{h:i\\;}j{k:l;/*!·m·*/}",
     "a last ';' goes before a comment too; in a string, escaped or before /*! it stays"},
    {"a\\,·b{}·@media·screen·and·(min-width:·1px){a{b:c}}",
     "a\\,·b{}@media·screen·and·(min-width:1px){a{b:c}}",
     "an escaped comma glues nothing; 'and (' stays apart"},
    {"/*·c·*/a{}/*·d·*/", "a{}", "comments go"},
    {"a·/*·c·*/·b", "a·b", "runs around a comment are one"},
    {"/*!·licence··*/a", "/*!·licence··*/a", "/*! comments stay"},
    {"a{content:\"x··/*·y·*/\"}", "a{content:\"x··/*·y·*/\"}", "strings stay"},
    {"a{content:'it\\'s··x'}", "a{content:'it\\'s··x'}", "escaped quote in a string"},
    {"a\\\"··b", "a\\\"·b", "escaped quote outside a string"},
    {"margin:1px/**/2px", "margin:1px/**/2px", "a comment between names stays emptied"},
    {"margin:1px/*·x·*/2px", "margin:1px/**/2px", "and is emptied"},
    {".a/**/.b", ".a.b", "a comment beside punctuation goes"},
    {"a{}/*·open··", "a{}/*·open··", "unclosed comment keeps the rest"},
    {"a{content:\"open··", "a{content:\"open··", "unclosed string keeps the rest"},
    {"a/", "a/", "'/' at the end"},
};

// Pages from their start, where whitespace before the body goes.
const SafeCase kPageStartCases[] = {
    {"·␍␊a·␊", "a·", "whitespace at the start of the text goes"},
    {"<!DOCTYPE··html>␊<html·lang=en>␊<HEAD>␊··<title>·T··x·</title>␊<meta·charset=utf-8>·"
     "<!--·c·-->␊<link·rel=x>␊<base·href=y>␊<style>a{}</style>␊<script>b()</script>␊</head>␊"
     "<body>␊<p>x</p>␊</body>␊</html>␊",
     "<!DOCTYPE··html><html·lang=en><title>·T··x·</title><meta·charset=utf-8><link·rel=x>"
     "<base·href=y><style>a{}</style><script>b()</script><body>·<p>x</p>·",
     "a whole page: runs go up to the body and are one space from it on"},
    {"<link·rel=x>··text··<meta·y>·z", "<link·rel=x>text·<meta·y>·z", "text starts the body"},
    {"<meta·x>·<div>·y", "<meta·x><div>·y", "a tag that is not head content starts the body"},
    {"<script>a</script>·<noscript>·x</noscript>·", "<script>a</script><noscript>·x</noscript>·",
     "noscript may show: it starts the body"},
    {"<title>·a</TITLE>·␊<p>", "<title>·a</TITLE><p>", "a title's text is kept"},
    {"<!--[if·!IE]><!-->·<p>x</p>·<!--<![endif]-->", "<!--[if·!IE]><!--><p>x</p>·<!--<![endif]-->",
     "a conditional comment shows nothing"},
    {"<?php·x·?>·<html>", "<?php·x·?>·<html>", "a server block may print text"},
    {"<!--#include·virtual=\"a\"·-->·<html>", "<!--#include·virtual=\"a\"·-->·<html>",
     "an include prints text"},
    {"</head>··<body>··x", "</head><body>·x", "between head and body"},
    {"<head><title>t</title>·<·x</head><p>a</p><p>b", "<title>t</title><·x</head><p>a</p><p>b",
     "a '<' that starts nothing is text: the parser closes head there, the picture is lost"},
    {"<html>··</html>··", "<html>·", "an end tag of html starts the body"},
    {"<table><caption>c</caption><colgroup><col></colgroup><tbody><tr><td>1</table>"
     "<table><colgroup></colgroup>·<caption>c</caption>·</table>",
     "<table><caption>c<colgroup><col><tbody><tr><td>1</table>"
     "<table><colgroup></colgroup>·<caption>c</caption>·</table>",
     "caption and colgroup end where the next part of the table starts"},
    {"<html><head><title>t</title></head><body><p>x</p></body></html>",
     "<title>t</title><body><p>x</p>",
     "html and head start where their first element does; head, body and html end where nothing "
     "follows"},
    {"<html>␊<!--c--><head·a>x", "<html><head·a>x",
     "html and head start tags stay before a comment or with attributes"},
    {"<head><title>t</title></head>␊<!--c-->␊<body>", "<title>t</title></head><body>",
     "head's end tag stays before a comment"},
    {"<body><p>x</p></body><!--[if·IE]>y<![endif]-->",
     "<body><p>x</p></body><!--[if·IE]>y<![endif]-->", "so does body's"},
    {"<?xml·version=\"1.0\"?><ul><li>a</li><li>b</li></ul>",
     "<?xml·version=\"1.0\"?><ul><li>a<li>b</ul>",
     "an XML prolog does not make a page XML: the content type chooses the parser"},
    {"<pre>␊a</pre>·", "<pre>␊a</pre>·", "pre starts the body"},
    {"<?xml·version=\"1.0\"?>␊<a·b=\"c\"··/>", "<?xml·version=\"1.0\"?><a·b=c·/>",
     "nor its quotes"},
    {"<?xml-stylesheet·href=\"x\"?><a·b=\"c\">", "<?xml-stylesheet·href=\"x\"?><a·b=c>",
     "a processing instruction is no XML prolog"},
    {"<?xml·version=\"1.0\"?><style>·a··{}</style><style>a··{b:\"&lt;\"}</style>",
     "<?xml·version=\"1.0\"?><style>a{}</style><style>a{b:\"&lt;\"}</style>",
     "nor its style sheets"},
    {"<?xml·version=\"1.0\"?>␊<html·xmlns=\"x\">␊<head>␊<meta·http-equiv=\"Content-Type\"·"
     "content=\"text/html;·charset=UTF-8\"·/>␊<link·href=\"a\"·/></head>␊<body><ul><li>a</li></ul>",
     "<?xml·version=\"1.0\"?><html·xmlns=x><meta·http-equiv=Content-Type·"
     "content=\"text/html;·charset=UTF-8\"><link·href=a><body><ul><li>a</ul>",
     "an XHTML page with a prolog and a namespace is HTML"},
    {"<?xml·version=\"1.0\"?><html><head><meta·http-equiv=\"Content-Type\"·"
     "content=\"application/xhtml+xml\"·/></head><body><ul><li>a</li></ul>",
     "<?xml·version=\"1.0\"?><meta·http-equiv=Content-Type·"
     "content=application/xhtml+xml><body><ul><li>a</ul>",
     "... whatever its meta element says"},
    {"<meta·charset=\"UTF-8\"·/"
     "><p>&eacute;&nbsp;&#x2014;&#128512;&hellip;&euro;·<i·title=\"&copy;\">",
     "<meta·charset=UTF-8><p>é\xc2\xa0—😀…€·<i·title=©>",
     "a UTF-8 page: references to any character"},
    {"<meta·http-equiv=Content-Type·content=\"text/html;·Charset=utf8\"><p>&copy;",
     "<meta·http-equiv=Content-Type·content=\"text/html;·Charset=utf8\"><p>©",
     "UTF-8 declared by http-equiv"},
    {"<meta·content=\"text/"
     "html;·charset=utf-8\"><meta·charset=latin1><meta·charset=utf-8><p>&copy;",
     "<meta·content=\"text/"
     "html;·charset=utf-8\"><meta·charset=latin1><meta·charset=utf-8><p>&copy;",
     "the first meta that names an encoding counts, a content only with http-equiv"},
    {"<p>x</p><meta·charset=utf-8>&copy;", "<p>x</p><meta·charset=utf-8>&copy;",
     "a meta in the body declares nothing here"},
    {"<meta·charset=utf-8/><p>&copy;", "<meta·charset=utf-8/><p>&copy;",
     "the label is all the value"},
    {"<?xml·version=\"1.0\"?><a·b=\"&lt;\">&lt;&amp;·x</a>",
     "<?xml·version=\"1.0\"?><a·b=\"<\">&lt;&·x</a>", "nor its references"},
};

using CaseParam = std::tuple<std::string, SafeCase>;

// Each table has its own fixture class, because googletest ties parameter values to a fixture;
// that lets every table pass through the test body that suits it. A parameter pairs a kernel's
// name with one row.
class SafeMarkupTable : public ::testing::TestWithParam<CaseParam> {};
// The one table whose rows go to a kernel's css filter; those of the other six go to markup.
class SafeCssTable : public ::testing::TestWithParam<CaseParam> {};
class SafeScriptTable : public ::testing::TestWithParam<CaseParam> {};
class SafeInlineScriptTable : public ::testing::TestWithParam<CaseParam> {};
// Rows start from a state with xml_file set.
class SafeXmlTable : public ::testing::TestWithParam<CaseParam> {};
// Rows start from the state that StartOf gives for an SVG file.
class SafeSvgTable : public ::testing::TestWithParam<CaseParam> {};
// Rows start at the very beginning of a page, where ExpectCase's word prefix would change the
// answer.
class SafePageStartTable : public ::testing::TestWithParam<CaseParam> {};

// Runs one row through a markup filter in three ways: whole at three offsets, cut in two at each
// place, and cut at random. For a row of 2 bytes that makes 3 + 3 + 20 = 26 runs. The kernel's
// name serves only the failure messages. The filter starts from a default state, so rows that need
// another start cannot use this function.
void ExpectCase(SafeFilterFunction filter, const std::string& name, const SafeCase& c) {
    const std::string in = Bytes(c.input);
    const std::string expected = Bytes(c.output);
    // Shifted so that the case straddles the end of a vector block, after a word that stays.
    for (std::size_t shift : {0u, 59u, 123u}) {
        // The prefix is the shift plus the 3 bytes of "<b>": 62 bytes for 59 and 126 for 123. The
        // case thus begins two bytes before offset 64 or 128, and anything longer than that
        // crosses the boundary. The tag also keeps the case's first byte from touching the
        // letters.
        const std::string prefix = shift == 0 ? "" : std::string(shift, 'p') + "<b>";
        const std::string want = expected.empty() ? prefix : prefix + expected;
        // Not fatal, so a failure at one offset does not hide the results of the others.
        EXPECT_EQ(Whole(filter, prefix + in), want) << name << ": " << c.shows;
    }
    // In pieces cut at every place, then at random pairs of places.
    for (std::size_t cut = 0; cut <= in.size(); ++cut) {
        // Both ends are included. A cut at 0 makes the first call an empty one, and a cut at the
        // end gives the filter the whole text before it learns that nothing follows. The cuts
        // between them split each tag, comment and reference at every possible byte.
        EXPECT_EQ(FeedInPieces(filter, in, {cut}), expected)
            << name << " cut at " << cut << ": " << c.shows;
    }
    // The generator is made anew with a fixed seed for each row, so a row gets the same cuts
    // whether it runs alone or with the rest, and a failure can be repeated.
    std::mt19937 rng(12);
    for (int round = 0; round < 20; ++round) {
        // Several cuts in one text reach what a single cut cannot, such as a tag spread over three
        // or more calls.
        EXPECT_EQ(FeedInPieces(filter, in, RandomCuts(rng, in.size())), expected)
            << name << ": " << c.shows;
    }
}

// The row's text meets the markup filter with a default state, as ordinary HTML whose encoding is
// not yet known.
TEST_P(SafeMarkupTable, GivesTheDocumentedOutput) {
    const auto& [name, c] = GetParam();
    ExpectCase(SafeKernelNamed(name).markup, name, c);
}

// Whole, and in pieces; shifted across a vector block by a doctype that keeps the start.
TEST_P(SafePageStartTable, GivesTheDocumentedOutput) {
    // ExpectCase is not used here, since its prefix holds a word, and text starts the body:
    // whitespace that these rows expect to vanish would then be kept as one space.
    const auto& [name, c] = GetParam();
    const SafeFilterFunction filter = SafeKernelNamed(name).markup;
    const std::string in = Bytes(c.input);
    const std::string expected = Bytes(c.output);
    for (std::size_t shift : {0u, 50u, 114u}) {
        // "<!DOCTYPE " is 10 bytes and '>' is one more, so the shifts 50 and 114 give prefixes of
        // 61 and 125 bytes. The case then starts three bytes before offset 64 or 128. A doctype is
        // not text, so whitespace after it is still whitespace before the body.
        const std::string prefix = shift == 0 ? "" : "<!DOCTYPE " + std::string(shift, 'd') + ">";
        // The prefix must come out unchanged, as a doctype is copied byte for byte, including its
        // run of letters.
        EXPECT_EQ(Whole(filter, prefix + in), prefix + expected) << name << ": " << c.shows;
    }
    // Decisions about the start of a page depend on what came before, so each cut also checks that
    // the state carries them: whether the body has begun, whether an html or head tag was dropped,
    // and which encoding was declared.
    for (std::size_t cut = 0; cut <= in.size(); ++cut) {
        EXPECT_EQ(FeedInPieces(filter, in, {cut}), expected)
            << name << " cut at " << cut << ": " << c.shows;
    }
}

// Most rows open with "<p>" because they also check the run after the script. At offset 0 nothing
// else would have started the body, and whitespace before the body goes completely instead of
// becoming one space.
TEST_P(SafeScriptTable, GivesTheDocumentedOutput) {
    const auto& [name, c] = GetParam();
    ExpectCase(SafeKernelNamed(name).markup, name, c);
}

// The filter can shorten a script only after finding its end, so the cuts made by ExpectCase also
// check that a script arriving in parts is held until it is complete and then gives the same
// result as one that arrives whole.
TEST_P(SafeInlineScriptTable, GivesTheDocumentedOutput) {
    const auto& [name, c] = GetParam();
    ExpectCase(SafeKernelNamed(name).markup, name, c);
}

// No separate run on the whole text is needed: with the cut at 0 the first call is empty and the
// second gets everything.
TEST_P(SafeXmlTable, GivesTheDocumentedOutput) {
    const auto& [name, c] = GetParam();
    const std::string in = Bytes(c.input);
    const std::string expected = Bytes(c.output);
    SafeState xml;
    // This flag, not the prolog, makes the document XML. Here "<a·b="c"··/>" keeps its quotes,
    // while the same tag after an XML prolog in kPageStartCases loses them, because that table
    // leaves the flag unset. It has to be set before the first call.
    xml.xml_file = true;
    for (std::size_t cut = 0; cut <= in.size(); ++cut) {
        // FeedInPieces copies the start state, so xml is the same for each cut.
        EXPECT_EQ(FeedInPieces(SafeKernelNamed(name).markup, in, {cut}, xml), expected)
            << name << " cut at " << cut << ": " << c.shows;
    }
}

TEST_P(SafeSvgTable, GivesTheDocumentedOutput) {
    const auto& [name, c] = GetParam();
    const std::string in = Bytes(c.input);
    const std::string expected = Bytes(c.output);
    // Taken from StartOf instead of being set by hand as in the XML test, so the rows run from the
    // start state that the engine defines for this kind of file. If that state changes, this test
    // follows it.
    const SafeState svg = StartOf(FilterKind::SafeSvg, PageStyle{}).safe;
    // First in one piece, so that a row which is wrong as such can be told from one that fails
    // only when cut.
    EXPECT_EQ(FeedInPieces(SafeKernelNamed(name).markup, in, {}, svg), expected)
        << name << ": " << c.shows;
    // Style sheets in an SVG are shortened only when their whole contents qualify: an '&', a
    // comment or a second CDATA section leaves the sheet as it was. The reason may come after the
    // cut, so nothing of the sheet may be written short too early.
    for (std::size_t cut = 0; cut <= in.size(); ++cut) {
        EXPECT_EQ(FeedInPieces(SafeKernelNamed(name).markup, in, {cut}, svg), expected)
            << name << " cut at " << cut << ": " << c.shows;
    }
}

// Style sheets start from the default state and are not shifted by a prefix, since the markup
// prefix would itself be read as CSS here. Longer texts, where block boundaries matter, come from
// the random CSS test below.
TEST_P(SafeCssTable, GivesTheDocumentedOutput) {
    const auto& [name, c] = GetParam();
    const std::string in = Bytes(c.input);
    const std::string expected = Bytes(c.output);
    EXPECT_EQ(Whole(SafeKernelNamed(name).css, in), expected) << name << ": " << c.shows;
    // A cut can fall between the '/' and '*' of a comment, after a backslash or inside a run of
    // spaces. In each case the filter has to wait for the next piece or remember where it was.
    for (std::size_t cut = 0; cut <= in.size(); ++cut) {
        EXPECT_EQ(FeedInPieces(SafeKernelNamed(name).css, in, {cut}), expected)
            << name << " cut at " << cut << ": " << c.shows;
    }
}

// Combine pairs each kernel with each row, so a row added to the table is tested on all kernels
// without further changes. A fixture that has no such line runs none of its tests.
INSTANTIATE_TEST_SUITE_P(EveryKernel, SafeMarkupTable,
                         ::testing::Combine(::testing::ValuesIn(SafeKernelNames()),
                                            ::testing::ValuesIn(kMarkupCases)));
INSTANTIATE_TEST_SUITE_P(EveryKernel, SafePageStartTable,
                         ::testing::Combine(::testing::ValuesIn(SafeKernelNames()),
                                            ::testing::ValuesIn(kPageStartCases)));
INSTANTIATE_TEST_SUITE_P(EveryKernel, SafeScriptTable,
                         ::testing::Combine(::testing::ValuesIn(SafeKernelNames()),
                                            ::testing::ValuesIn(kScriptCases)));
INSTANTIATE_TEST_SUITE_P(EveryKernel, SafeInlineScriptTable,
                         ::testing::Combine(::testing::ValuesIn(SafeKernelNames()),
                                            ::testing::ValuesIn(kInlineScriptCases)));
// The last list changes fastest, so with the 4 XML rows test number 5, counted from 0, is the
// second kernel with the second row: 5 = 1 * 4 + 1. Adding a row therefore renumbers the tests of
// the later kernels.
INSTANTIATE_TEST_SUITE_P(EveryKernel, SafeXmlTable,
                         ::testing::Combine(::testing::ValuesIn(SafeKernelNames()),
                                            ::testing::ValuesIn(kXmlCases)));
INSTANTIATE_TEST_SUITE_P(EveryKernel, SafeSvgTable,
                         ::testing::Combine(::testing::ValuesIn(SafeKernelNames()),
                                            ::testing::ValuesIn(kSvgCases)));
// The table's order does not matter to the results, since each test builds its own state.
INSTANTIATE_TEST_SUITE_P(EveryKernel, SafeCssTable,
                         ::testing::Combine(::testing::ValuesIn(SafeKernelNames()),
                                            ::testing::ValuesIn(kCssCases)));

// For tests that bring their own texts instead of taking a row from a table. The parameter is just
// the kernel's name, so each test runs once per kernel.
class SafeKernelTest : public ::testing::TestWithParam<std::string> {
  protected:
    // Looks the kernel up by name on each call, so the fixture holds no state of its own.
    const SafeKernel& kernel() const { return SafeKernelNamed(GetParam()); }
};

// Random texts from the filters' alphabet, whole and in random pieces, against the plain kernel
// on the whole text; with `idempotent`, the plain kernel's output also filters to itself.
void ExpectSameAsPlain(SafeFilterFunction filter, SafeFilterFunction plain,
                       const std::vector<std::string_view>& pieces,
                       const std::vector<double>& weights, bool idempotent = false) {
    // The fixed seed gives the same texts and cuts on every run and for every kernel. Texts and
    // cuts are drawn from the one generator, so changing how many numbers either takes changes all
    // the texts that follow.
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<std::size_t> length(0, 600);
    for (int round = 0; round < 3000; ++round) {
        // Every hundredth round, starting with the first, uses 20000 bytes: 30 long texts among
        // 3000. The others have 0 to 600 bytes, which covers the empty text and texts shorter than
        // one vector block.
        const std::size_t n = round % 100 == 0 ? 20000 : length(rng);
        // RandomPieces cuts the text to exactly n bytes, so the last piece may be broken off in
        // the middle. That gives endings such as "<!-" or "&am" that the list itself does not
        // contain.
        const std::string text = testing::RandomPieces(rng, n, pieces, weights);
        // The plain kernel sees the text whole, and this one result is the measure for both runs
        // below. An error that the plain kernel shares with the others goes unnoticed here; the
        // tables with written outputs are there for that.
        const std::string expected = Whole(plain, text);
        // A mismatch ends this function at once, so one fault is not reported thousands of times.
        // PrintToString writes control bytes as escapes, so carriage returns and tabs in the
        // failing text can be seen. The caller goes on after the return.
        ASSERT_EQ(Whole(filter, text), expected) << ::testing::PrintToString(text);
        // Compared with the result for the whole text, so where a text is cut must make no
        // difference to its output.
        ASSERT_EQ(FeedInPieces(filter, text, RandomCuts(rng, text.size())), expected)
            << ::testing::PrintToString(text);
        // Not asked for by default, because a second pass may find more to shorten. The row
        // "<ul><li>a</li><!--c--><li>b</li></ul>" keeps the first "</li>" because a comment
        // follows it; in the output the comment is gone, and the next "<li>" would now let that
        // end tag go as well.
        if (idempotent) {
            // Filters the expected text, not the kernel's own; the two are known to be equal once
            // the asserts above have passed.
            ASSERT_EQ(Whole(plain, expected), expected) << ::testing::PrintToString(text);
        }
    }
}

TEST_P(SafeKernelTest, MarkupEqualsThePlainKernelOnRandomTexts) {
    // The list mixes complete tags with fragments such as "<", "</" and "<!--", so the draws build
    // both well-formed markup and things left open, closed twice or closed by the wrong end.
    // "white-" and "space" are separate so that the word can be formed, or just missed, inside and
    // outside a style element.
    const std::vector<std::string_view> pieces = {"<",
                                                  ">",
                                                  "</",
                                                  "<!--",
                                                  "-->",
                                                  " ",
                                                  "  ",
                                                  "\r\n",
                                                  "\n",
                                                  "\t",
                                                  "word",
                                                  "=",
                                                  "\"",
                                                  "'",
                                                  "<p>",
                                                  "</p>",
                                                  "<pre>",
                                                  "</pre>",
                                                  "<b>",
                                                  "</b>",
                                                  "<script>",
                                                  "</script>",
                                                  "<?",
                                                  "?>",
                                                  "<%",
                                                  "%>",
                                                  "<![CDATA[",
                                                  "]]>",
                                                  "<!--[if IE]>",
                                                  "<![endif]-->",
                                                  "<div class=\"a\">",
                                                  "<!--#",
                                                  "--!>",
                                                  "<!DOCTYPE html>",
                                                  "<textarea>",
                                                  "</textarea>",
                                                  "x",
                                                  "\xc3\xa9",
                                                  "<style>",
                                                  "</style>",
                                                  "white-",
                                                  "space",
                                                  "<head>",
                                                  "<title>",
                                                  "</title>",
                                                  "<meta>",
                                                  "&amp;",
                                                  "&lt;",
                                                  "&#39;",
                                                  "&#x27;",
                                                  "&nbsp;",
                                                  "&",
                                                  "#",
                                                  ";",
                                                  "<meta charset=utf-8>"};
    // With all 55 pieces equally likely, nearly everything is markup or punctuation, and
    // constructs follow each other closely.
    std::vector<double> dense(pieces.size(), 1.0);
    // The other 52 pieces share 15.6 of a total weight of 85.6, so words and letters make up about
    // seven draws in ten. That gives long plain stretches with markup now and then, which blocks
    // without any special byte need.
    std::vector<double> sparse(pieces.size(), 0.3);
    // These are positions in the list above: a piece inserted before one of them moves the weights
    // to other pieces without any error, so the numbers have to be changed with the list.
    sparse[10] = 30;  // words
    sparse[5] = 10;   // spaces
    sparse[36] = 30;  // letters
    // Both calls start from the same seed and differ in the weights alone. The second also runs
    // when the first one has failed.
    ExpectSameAsPlain(kernel().markup, SafeMarkupReference, pieces, dense);
    ExpectSameAsPlain(kernel().markup, SafeMarkupReference, pieces, sparse);
}

// Tags of every length and shape: quoted values with and without whitespace around their '=',
// quotes and '>' inside values, single quotes, unquoted values, line breaks between attributes,
// names that need the slow reading (style, xml:space) and values glued to what follows; plain
// long attributes make tags of one to three blocks.
TEST_P(SafeKernelTest, MarkupEqualsThePlainKernelOnRandomTags) {
    // Its length is 78 bytes, so the closing quote is always more than 64 bytes after the '='. The
    // '>' and the single quote come after the 70 letters, and both are part of the value.
    const std::string long_value = "=\"" + std::string(70, 'v') + " > ' \"";
    // A leading space makes it an attribute wherever it lands inside a tag. One is 43 bytes, so
    // two in a row already take a tag past 64 bytes.
    const std::string long_attribute = " data-long=\"" + std::string(30, 'l') + "\"";
    // The pieces are views, so the two strings above have to outlive the call to
    // ExpectSameAsPlain. Tag openings come without their '>', which leaves the attributes that
    // follow to chance, and a tag may swallow the next tag's opening.
    const std::vector<std::string_view> pieces = {
        "<a",       "<p",    "<pre",     "</a>",        "<div",      ">",        " ",
        "  ",       "\n",    "\t",       "=",           "= ",        "\"",       "'",
        "x",        "href",  "=\"v w\"", "='v \"w'",    "/>",        "=\"a>b\"", "text",
        long_value, "=\"\"", "==\"q\"",  "<!--",        "-->",       "&lt;",     "&quot;",
        "&#39;",    "&amp;", "&",        "style",       "xml:space", "`",        "=\"w\"",
        "/",        "<b",    "\"w\"",    long_attribute};
    // The list has 39 pieces, and four of them get weight 4, so the total is 51 and each of the
    // four is drawn about once in 13 times.
    std::vector<double> weights(pieces.size(), 1.0);
    // A '>' has to come often enough, as otherwise most openings would grow into one unfinished
    // tag. As in the test above, these numbers are positions in the list and must move with it.
    weights[5] = 4;   // '>'
    weights[14] = 4;  // letters
    weights[16] = 4;  // plain values
    weights[38] = 4;  // long attributes
    // The output need not filter to itself here, so the last argument is left out.
    ExpectSameAsPlain(kernel().markup, SafeMarkupReference, pieces, weights);
}

// Start tags made short once are known again by their bytes: tags of one length that begin and
// end alike but differ between (one keeps its quotes, one loses them, one needs the full reading,
// as an '&' does), each before and after the others, in one text and from text to text.
TEST_P(SafeKernelTest, TagsReadBeforeAreToldApartByAllTheirBytes) {
    // The first four tags are 39 bytes each and differ only within the 8 bytes of the title. The
    // last two are 85 bytes each and differ only at byte 82, so a comparison that stops after the
    // first 64 bytes would take one for the other. Edits must keep the lengths equal within each
    // group, or length alone would tell the tags apart.
    const std::string tags[] = {
        "<a href=\"x\" title=\"aaaa bbb\" class=\"y\">",
        "<a href=\"x\" title=\"aaaabbbb\" class=\"y\">",
        "<a href=\"x\" title=\"aaa&bbbb\" class=\"y\">",
        "<a href=\"x\" title=\"aaaabbb=\" class=\"y\">",
        "<p data-long=\"" + std::string(60, 'l') + "\" id=\"a b\">",
        "<p data-long=\"" + std::string(60, 'l') + "\" id=\"a-b\">",
    };
    const std::string filler(200, 'x');  // enough text after a tag for the vector reading
    for (const std::string& first : tags) {
        // Takes all 36 ordered pairs, including a tag with itself, where reusing what is known
        // about it is right.
        for (const std::string& second : tags) {
            // The first tag comes back after the second, so the text checks that the second is not
            // mistaken for the first, and also that meeting the second does not spoil what is
            // known of the first.
            const std::string text = first + "1</a>" + second + "2</a>" + first + filler;
            const std::string expected = Whole(SafeMarkupReference, text);
            EXPECT_EQ(Whole(kernel().markup, text), expected) << text;
            // A new text that begins with the second tag, straight after a text that began with
            // the first. Whatever has been kept from the earlier text must not change the result.
            EXPECT_EQ(Whole(kernel().markup, second + filler),
                      Whole(SafeMarkupReference, second + filler))
                << second;
        }
    }
}

// Text and values full of references, next to what may keep them: the output filters to itself.
TEST_P(SafeKernelTest, ReferencesWrittenShortStaySo) {
    // Parts of references are in the list beside whole ones, so a decoded character can meet text
    // that gives it a new meaning. "&amp;" followed by "#", "1" and ";" is the text "&#1;"; if it
    // were written that way, it would be read as a reference.
    const std::vector<std::string_view> pieces = {
        "&amp;",    "&lt;",        "&gt;",   "&#39;",
        "&#x27;",   "&nbsp;",      "&quot;", "&#65;",
        "&#x2014;", "&",           "#",      ";",
        "x",        "1",           " ",      "<",
        "</",       "/",           "!",      "<b>",
        "</b>",     "<p title=\"", "\">",    "<p title='",
        "'>",       "\"",          "'",      "<meta charset=utf-8>",
        "<pre>",    "</pre>"};
    // All 30 pieces are equally likely, so references often touch each other. The meta piece
    // declares UTF-8 only when it is drawn before anything that starts the body, so texts of both
    // kinds occur.
    const std::vector<double> weights(pieces.size(), 1.0);
    // The last argument asks that the output filter to itself. A reference decoded where it should
    // have stayed would be read differently, or shortened again, in the second pass, and the test
    // would fail.
    ExpectSameAsPlain(kernel().markup, SafeMarkupReference, pieces, weights, true);
}

// A byte order mark at the very start makes the page UTF-8; anywhere else it is text.
TEST_P(SafeKernelTest, AByteOrderMarkAtTheStartMakesThePageUtf8) {
    // The second row has the same mark and reference as the first but one letter in front, and its
    // "&copy;" stays. In the third row the text ends after two of the mark's three bytes, and
    // these must still come out.
    const SafeCase cases[] = {
        {"\xEF\xBB\xBF<p>&copy;·&lt;", "\xEF\xBB\xBF<p>©·<", "a mark at the start"},
        {"x\xEF\xBB\xBF&copy;", "x\xEF\xBB\xBF&copy;", "a mark after text"},
        {"\xEF\xBB", "\xEF\xBB", "the start of a mark"},
    };
    for (const SafeCase& c : cases) {
        const std::string in = Bytes(c.input);
        // Cuts at 1 and 2 split the mark itself, so the filter has to recognise it from bytes that
        // arrive in separate calls.
        for (std::size_t cut = 0; cut <= in.size(); ++cut) {
            EXPECT_EQ(FeedInPieces(kernel().markup, in, {cut}), Bytes(c.output))
                << GetParam() << " cut at " << cut << ": " << c.shows;
        }
    }
}

// A script's text is held back whole up to its end tag, within a bound: one longer is copied as
// it is, whether it comes whole or in pieces.
TEST_P(SafeKernelTest, AScriptLongerThanTheBoundIsCopied) {
    // Taken from the engine, so the test stays on the boundary if the bound is changed. A much
    // larger bound would also need a larger arena in FeedInPieces, which has to hold the whole
    // text in one piece.
    const std::size_t most = kernels::safe::kMostHeldScript;
    std::mt19937 rng(7);
    // The two lengths on either side of the boundary: the longest script that is still shortened
    // and the shortest one that is copied.
    for (const std::size_t length : {most, most + 1}) {
        // "a = 1" is 5 bytes, so the body has exactly the wanted length. It would shrink to the 3
        // bytes "a=1", which makes it obvious whether the script was filtered or copied.
        const std::string body = "a = 1" + std::string(length - 5, ' ');
        // The bound counts just the text between the tags; the 17 bytes of the two tags are not
        // part of it. The x at the end shows that the filter carries on after the script in either
        // case.
        const std::string in = "<script>" + body + "</script>x";
        // At the bound all the padding goes. One byte above it, even the spaces around the '='
        // stay: the script is copied as a whole, not shortened up to some point.
        const std::string expected =
            length <= most ? "<script>a=1</script>x" : "<script>" + body + "</script>x";
        EXPECT_EQ(Whole(kernel().markup, in), expected) << GetParam() << " " << length;
        // A few random cuts stand in for trying each place, which would take far too many runs on
        // a text of this size. They matter because the filter must reach the same decision when it
        // has to add up the script's length over several calls.
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(FeedInPieces(kernel().markup, in, RandomCuts(rng, in.size())), expected)
                << GetParam() << " " << length;
        }
    }
}

TEST_P(SafeKernelTest, CssEqualsThePlainKernelOnRandomTexts) {
    // Comment marks appear whole and also as a single '/' and '*', so comments can form from
    // neighbouring pieces. With the quotes and the backslash in the list, strings are opened,
    // escaped and left unclosed, and "--x" followed by ":" starts a custom property, whose value
    // must keep its spaces.
    const std::vector<std::string_view> pieces = {
        "/*", "*/", "/*!", "/", "*", " ", "  ", "\n",    "\t", "\"",  "'",
        "\\", "a",  "1px", "{", "}", ";", ":",  "color", "-",  "--x", "("};
    std::vector<double> dense(pieces.size(), 1.0);
    // The other 20 pieces share 6 of a total weight of 46, so about two draws in three are the
    // letter a, with a single space the next most frequent.
    std::vector<double> sparse(pieces.size(), 0.3);
    // Positions 12 and 5 are "a" and " " in the list above; they have to follow it when pieces are
    // added or moved.
    sparse[12] = 30;
    sparse[5] = 10;
    // The reference is the plain style sheet filter here, not the one for markup. Both have the
    // same function type, so mixing them up would compile.
    ExpectSameAsPlain(kernel().css, SafeCssReference, pieces, dense);
    ExpectSameAsPlain(kernel().css, SafeCssReference, pieces, sparse);
}

// Takes the names alone, without Combine, because these tests make their own texts. Which kernels
// run depends on the processor, so a pass on one machine says nothing about kernels that it does
// not support.
INSTANTIATE_TEST_SUITE_P(EveryKernel, SafeKernelTest, ::testing::ValuesIn(SafeKernelNames()));

}  // namespace
}  // namespace tersanova
