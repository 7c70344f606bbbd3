/*
 * Tests the manual viewer's embedded resources and the views built from them. The generated lists
 * hold the two Markdown texts first and then the pictures in name order, each under a file name
 * and a symbol made from it. embeddedResource finds a symbol by its hash and findResource finds a
 * file by its exact name, and both must return the same bytes. Pictures decode through a
 * PictureCache that also keeps misses. makeEmbedded gives each view its own cache, so decoded
 * images go away with the view and never enter juce::ImageCache.
 */
#include "EmbeddedManual.h"
#include "EmbeddedResources.h"
#include "ManualTestSupport.h"

#include <cstring>
#include <set>
#include <gtest/gtest.h>

namespace zm = zr::manual;

namespace
{
// The string hash the lookup compares: h = 31 * h + c over each byte, wrapping modulo 2^32. Each
// char is cast through signed char first, so a byte above 127 adds a sign-extended value rather
// than its unsigned one.
juce::uint32 nameHash (const char* name)
{
    juce::uint32 h = 0;

    for (; *name != 0; ++name)
        h = 31 * h + (juce::uint32) (signed char) *name;

    return h;
}

// Makes a file name into its symbol: dots become underscores, then everything but ASCII letters,
// digits and underscores is dropped, so "adv-grains-time.jpg" gives "advgrainstime_jpg".
juce::String symbolFor (const juce::String& fileName)
{
    return fileName.replaceCharacter ('.', '_').retainCharacters (
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
}

// The manual's pictures in the order of the embedded lists, with their sizes in pixels.
struct Picture
{
    // Bare file name, compared with resourceFileNames and passed to loadImage and findResource.
    const char* fileName;
    // Width in pixels that the decoded picture must have.
    int width;
    // Height in pixels that the decoded picture must have.
    int height;
};

// Sorted by strcmp, as the embedded list must be: '-' sorts before '.' and before letters, so
// "adv-..." comes before "advanced.jpg" and "flock-octaves.jpg" before "flock.jpg".
const Picture manualPictures[] = {
    { "adv-grains-time.jpg", 1245, 686 },
    { "adv-lfo2-effects.jpg", 1240, 687 },
    { "adv-pitch-env.jpg", 1240, 686 },
    { "adv-tone-lfo1.jpg", 1245, 687 },
    { "advanced.jpg", 1600, 1006 },
    { "cloud.jpg", 769, 1365 },
    { "flock-octaves.jpg", 1600, 1013 },
    { "flock.jpg", 1600, 1013 },
    { "manual.jpg", 1600, 1006 },
    { "simple.jpg", 1600, 1006 },
    { "smallknobs.jpg", 1600, 259 },
    { "tapescatter.jpg", 1600, 1006 },
    { "topbar.jpg", 1600, 79 },
};

// Reaches the EmbeddedPictures object held in the page's image provider; target returns null when
// the provider holds any other type, and this throws rather than dereference it.
const zm::EmbeddedPictures& picturesOf (const zm::ManualView& view)
{
    auto* pictures = view.getPage().getImageProvider().target<zm::EmbeddedPictures>();

    if (pictures == nullptr)
        throw std::runtime_error ("the view's provider is not the embedded one");

    return *pictures;
}

TEST (EmbeddedResources, SymbolNamesHashAsTheLookupExpects)
{
    // Fixed values, so any change to nameHash is caught before the lookup tests use it.
    EXPECT_EQ (nameHash ("en_md"), 0x05c2b8edu);
    EXPECT_EQ (nameHash ("topbar_jpg"), 0x59930ac0u);
}

TEST (EmbeddedResources, ListsStartWithTheTwoTextsThenPicturesInNameOrder)
{
    // Two texts plus one entry for each row of manualPictures, so a picture added without a row
    // fails here.
    ASSERT_EQ (zm::resourceCount, 2 + (int) std::size (manualPictures));
    EXPECT_STREQ (zm::resourceSymbolNames[0], "en_md");
    EXPECT_STREQ (zm::resourceSymbolNames[1], "es_md");
    EXPECT_STREQ (zm::resourceFileNames[0], "en.md");
    EXPECT_STREQ (zm::resourceFileNames[1], "es.md");

    // Every entry, texts included, must have the symbol that symbolFor makes from its file name.
    for (int i = 0; i < zm::resourceCount; ++i)
    {
        const juce::String fileName (zm::resourceFileNames[i]);
        EXPECT_EQ (symbolFor (fileName), zm::resourceSymbolNames[i]) << fileName;

        // From index 2 on the entries are pictures, matched one for one against manualPictures.
        if (i >= 2)
        {
            EXPECT_EQ (fileName, manualPictures[i - 2].fileName);

            // Comparing i - 1 with i only from i = 3 keeps the two texts out of the order check,
            // which covers the pictures alone and needs them strictly ascending.
            if (i >= 3)
            {
                EXPECT_LT (std::strcmp (zm::resourceFileNames[i - 1], zm::resourceFileNames[i]), 0) << fileName;
            }
        }
    }
}

TEST (EmbeddedResources, EveryListedFileIsFoundByNameAndSymbol)
{
    for (int i = 0; i < zm::resourceCount; ++i)
    {
        // Starts at -1 so the test fails if the lookup never writes the size.
        int size = -1;
        const auto* data = zm::embeddedResource (zm::resourceSymbolNames[i], size);
        const auto file = zm::findResource (zm::resourceFileNames[i]);

        EXPECT_NE (data, nullptr) << zm::resourceFileNames[i];
        EXPECT_GT (size, 0) << zm::resourceFileNames[i];
        // Both lookups must point at the same embedded bytes, not at two copies.
        EXPECT_EQ (file.data, data) << zm::resourceFileNames[i];
        EXPECT_EQ (file.size, size) << zm::resourceFileNames[i];
    }
}

TEST (EmbeddedResources, EnglishTextIsFoundWhole)
{
    int size = 0;
    const auto* data = zm::embeddedResource ("en_md", size);
    ASSERT_NE (data, nullptr);

    const auto text = juce::String::fromUTF8 (data, size);
    EXPECT_TRUE (text.startsWith ("# "));
    // The byte count of the decoded String equals the stored size only when no zero byte or
    // invalid UTF-8 cut the text short.
    EXPECT_EQ ((int) text.getNumBytesAsUTF8(), size);

    // Only the hash is compared: a name with the same hash finds the same file.
    ASSERT_EQ (nameHash ("en_nE"), nameHash ("en_md"));
    // 'm' and 'd' give 109 * 31 + 100 = 3479, and 'n' and 'E' give 110 * 31 + 69 = 3479, so the
    // hashes are equal.
    int sameSize = 0;
    EXPECT_EQ (zm::embeddedResource ("en_nE", sameSize), data);
    EXPECT_EQ (sameSize, size);
}

TEST (EmbeddedResources, MissesGiveNullAndNoSize)
{
    // A file name, an empty string, null, a wrong case and an unknown symbol all must miss.
    for (const auto* symbol : { "en.md", "", static_cast<const char*> (nullptr), "EN_MD", "nothing_jpg" })
    {
        // Not zero at first, so the test sees the lookup clear the size on a miss.
        int size = 123;
        EXPECT_EQ (zm::embeddedResource (symbol, size), nullptr) << (symbol != nullptr ? symbol : "null");
        EXPECT_EQ (size, 0) << (symbol != nullptr ? symbol : "null");
    }

    // File names must match exactly: no case folding, no folder prefix, no symbol and no trailing
    // space.
    for (const auto* fileName : { "EN.md", "img/topbar.jpg", "en_md", "", "en.md " })
    {
        const auto file = zm::findResource (fileName);
        EXPECT_EQ (file.data, nullptr) << fileName;
        EXPECT_EQ (file.size, 0) << fileName;
    }
}

TEST (EmbeddedResources, TopBarPictureDecodesWhenEmbedded)
{
    int size = 0;
    const auto* data = zm::embeddedResource ("topbar_jpg", size);

    ASSERT_NE (data, nullptr);

    // The size is cast to size_t for loadFrom; a valid image shows the bytes are a whole JPEG.
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (data, (size_t) size).isValid());
}

TEST (EmbeddedResources, EveryPictureDecodesAtItsSizeAndShowsInBothLanguages)
{
    zm::PictureCache cache;
    std::set<juce::String> expected;

    for (const auto& picture : manualPictures)
    {
        // Decoded through the cache, the same way a view gets its pictures.
        const auto image = zm::loadImage (cache, picture.fileName);
        ASSERT_TRUE (image.isValid()) << picture.fileName;
        EXPECT_EQ (image.getWidth(), picture.width) << picture.fileName;
        EXPECT_EQ (image.getHeight(), picture.height) << picture.fileName;
        expected.insert (picture.fileName);
    }

    auto view = zm::makeEmbedded (zr::manual::test::editorTheme());
    // A picture's height depends on the width it is laid out at, so the page needs a size before
    // blockHeight means anything.
    view->setSize (1240, 780);

    for (const auto* language : { "en", "es" })
    {
        view->setLanguage (language);
        const auto& page = view->getPage();
        // The width blocks are laid out in, derived from the page's own width.
        const auto contentWidth = zm::Page::contentWidthFor ((float) page.getWidth());
        std::set<juce::String> shown;

        // A picture the page cannot show takes no room at all.
        for (const auto& block : page.blocks)
            if (block.kind == zm::BlockKind::image && page.blockHeight (block, contentWidth) > 0.0f)
                shown.insert (block.image);

        // Each language's page must show all thirteen pictures, and no picture outside that list.
        EXPECT_EQ (shown, expected) << language;
    }
}

TEST (PictureCache, KeepsEveryAnswerIncludingMisses)
{
    zm::PictureCache cache;
    const auto seeded = zr::manual::test::solidImage (4, 4, juce::Colours::red);
    // Seeded by hand, so a hit must return it without decoding anything.
    cache["seeded.jpg"] = seeded;

    EXPECT_EQ (zm::loadImage (cache, "seeded.jpg"), seeded);

    EXPECT_FALSE (zm::loadImage (cache, "missing.jpg").isValid());
    // A miss is stored as an invalid image, which counts as an answer.
    ASSERT_EQ (cache.count ("missing.jpg"), 1u);
    EXPECT_FALSE (cache["missing.jpg"].isValid());

    // A cached null answer stands even for a name that has a file now.
    cache["en.md"] = juce::Image();
    EXPECT_FALSE (zm::loadImage (cache, "en.md").isValid());
    // The seeded name, the miss and the overridden "en.md" make three entries.
    EXPECT_EQ (cache.size(), 3u);
}

TEST (PictureCache, DecodesAPictureOnceAndHandsOutTheSameImage)
{
    zm::PictureCache cache;
    const auto first = zm::loadImage (cache, "topbar.jpg");
    ASSERT_TRUE (first.isValid());
    // juce::Image equality compares the shared pixel data, so equal here means the same decoded
    // object was handed out again.
    EXPECT_EQ (zm::loadImage (cache, "topbar.jpg"), first);
}

TEST (MakeEmbedded, ViewHoldsBothLanguages)
{
    const auto view = zm::makeEmbedded (zr::manual::test::editorTheme());
    ASSERT_NE (view, nullptr);

    const auto& pages = view->getPages();
    ASSERT_EQ (pages.size(), 2u);
    EXPECT_EQ (pages.count ("en"), 1u);
    EXPECT_EQ (pages.count ("es"), 1u);

    const auto english = zm::findResource ("en.md");
    EXPECT_EQ (pages.at ("en"), juce::String::fromUTF8 (english.data, english.size));
    EXPECT_FALSE (view->getContents().empty());
}

TEST (MakeEmbedded, EachViewHasItsOwnPictureCache)
{
    auto first = zm::makeEmbedded (zr::manual::test::editorTheme());
    auto second = zm::makeEmbedded (zr::manual::test::editorTheme());

    const auto& firstPictures = picturesOf (*first);
    const auto& secondPictures = picturesOf (*second);
    // Distinct pointers show that each view got a cache of its own.
    ASSERT_NE (firstPictures.cache, secondPictures.cache);

    firstPictures ("topbar.jpg");
    firstPictures ("no-such-picture.jpg");
    EXPECT_EQ (firstPictures.cache->count ("topbar.jpg"), 1u);
    EXPECT_EQ (firstPictures.cache->count ("no-such-picture.jpg"), 1u);
    EXPECT_EQ (secondPictures.cache->count ("topbar.jpg"), 0u);

    // The cache lives exactly as long as its view.
    const std::weak_ptr<zm::PictureCache> firstCache = firstPictures.cache;
    first.reset();
    EXPECT_TRUE (firstCache.expired());
}

TEST (MakeEmbedded, ThePicturesBelongToTheViewAlone)
{
    auto view = zm::makeEmbedded (zr::manual::test::editorTheme());
    view->setSize (1240, 780); // the layout decodes every picture
    // Copies the image, so the test holds a reference of its own.
    const auto picture = picturesOf (*view) ("topbar.jpg");
    ASSERT_TRUE (picture.isValid());

    // Nothing of JUCE's outlives the view: its image cache, with a timer of its own, holds none of them.
    const auto file = zm::findResource ("topbar.jpg");
    // The key is the data's address turned into a hash code; no image may be cached under it.
    EXPECT_FALSE (juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) file.data).isValid());

    view.reset();
    // Once the view is destroyed, the copy held here must be the only reference left.
    EXPECT_EQ (picture.getReferenceCount(), 1) << "only this copy is left";
}

TEST (MakeEmbedded, ViewPaintsTheManualAt1240By780)
{
    const auto theme = zr::manual::test::editorTheme();
    auto view = zm::makeEmbedded (theme);
    view->setSize (1240, 780);

    const auto image = view->createComponentSnapshot (view->getLocalBounds());
    ASSERT_EQ (image.getWidth(), 1240);
    ASSERT_EQ (image.getHeight(), 780);

    // Near the top-left corner the view shows plain panel colour.
    EXPECT_EQ (image.getPixelAt (5, 5), theme.panel);

    // Text shows in the sidebar and on the page.
    const auto inkIn = [&image] (juce::Rectangle<int> area, juce::Colour ground)
    {
        // Counts the pixels in the area that differ from the ground colour.
        int ink = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ink += image.getPixelAt (x, y) != ground ? 1 : 0;

        return ink;
    };

    // juce::Rectangle takes x, y, width, height: 230 by 300 pixels of the sidebar, of which more
    // than 200 must be ink.
    EXPECT_GT (inkIn ({ 0, 60, 230, 300 }, theme.panel), 200);
    // 760 by 300 pixels of the page, starting at x = 266, must hold more than 1000 ink pixels.
    EXPECT_GT (inkIn ({ 266, 30, 760, 300 }, theme.background), 1000);
}
} // namespace
