/*
 * Checks how readEmbeddedImagesByExcelRow finds the pictures of a workbook, using packages written
 * by hand. Small builders nest into each other: blip and fromRow fill an anchor, anchors fill a
 * drawing, and rels supplies the targets for the ids. The reader has to follow that chain from the
 * anchor's row and picture id through the relationships to a media part. The last test covers
 * imageExtensionFromMagic, which names an extension from the first bytes.
 */
#include <gtest/gtest.h>

#include "utils/xlsx_embedded_images.h"
#include "workbook_test_support.h"

namespace {

// The kind becomes the element name, so one builder serves both one and two cell anchors. The from
// and embed parts are raw XML, which lets a case leave out the row or the picture id.
QByteArray anchor(const char* kind, const QByteArray& from, const QByteArray& embed) {
  return QByteArray("<xdr:") + kind + ">" + from + "<xdr:pic><xdr:blipFill>" + embed +
         "</xdr:blipFill></xdr:pic></xdr:" + kind + ">";
}
// The row is passed as text so that a case can use blanks or letters. It counts from 0, as
// drawings do.
QByteArray fromRow(const QByteArray& row) { return "<xdr:from><xdr:col>2</xdr:col><xdr:row>" + row + "</xdr:row></xdr:from>"; }
QByteArray blip(const QByteArray& id) { return "<a:blip r:embed=\"" + id + "\"/>"; }

QByteArray drawing(const QByteArray& anchors) {
  return "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
         anchors + "</xdr:wsDr>";
}

// The targets are not changed or checked, so blanks and empty values reach the reader as written.
QByteArray rels(const std::vector<std::pair<QByteArray, QByteArray>>& targets) {
  QByteArray xml = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, target] : targets) xml += "<Relationship Id=\"" + id + "\" Target=\"" + target + "\"/>";
  return xml + "</Relationships>";
}

// These are not real pictures, only distinct bytes. The reader passes a part on without decoding
// it, so that is enough to tell which one was found.
const QByteArray kPictureA = QByteArray("\xFF\xD8 picture A", 12);
const QByteArray kPictureB = QByteArray("\x89PNG\r\n\x1A\n picture B", 18);
const QByteArray kPictureC = QByteArrayLiteral("GIF89a picture C");

using Parts = std::vector<std::pair<QString, QByteArray>>;

Parts mediaParts() {
  return {{QStringLiteral("xl/media/image1.jpeg"), kPictureA},
          {QStringLiteral("xl/media/image2.png"), kPictureB},
          {QStringLiteral("xl/media/image3.gif"), kPictureC},
          {QStringLiteral("xl/media/empty.png"), QByteArray()}};
}

// The media parts go behind the given ones, so drawings come first and keep the order that the
// case sets.
Parts withMedia(Parts parts) {
  for (auto& part : mediaParts()) parts.push_back(std::move(part));
  return parts;
}

const QString kDrawing1 = QStringLiteral("xl/drawings/drawing1.xml");
const QString kRels1 = QStringLiteral("xl/drawings/_rels/drawing1.xml.rels");
// A relative target counts from the folder of the drawing: ../media/image1.jpeg leads to
// xl/media/image1.jpeg. The others try blanks around the target, a path from the package root, an
// empty part, a part that does not exist and an empty target.
const QByteArray kStandardRels = rels({{"rId1", "../media/image1.jpeg"}, {"rId2", " ../media/image2.png "},
                                       {"rId3", "/xl/media/image3.gif"}, {"rId4", "../media/empty.png"},
                                       {"rId5", "../media/absent.png"}, {"rId6", ""}});

// The keys of the expected map are Excel row numbers, one more than the row written in the anchor.
struct ReaderCase {
  const char* label;
  Parts parts;
  std::map<int, QByteArray> expected;
};

// A fault costs only the anchor or drawing it is in. In the case of the anchors passed over, six
// yield nothing, and the last, at row 10, gives key 11: its first blip has no id, so the second is
// used.
TEST(XlsxEmbeddedImages, PicturesAreFoundByTheRowOfTheirAnchor) {
  // Where two pictures claim a row, the first one read stays. This holds across drawings too:
  // drawing2 stands before drawing1 in the archive, so its picture A takes key 1, and drawing1
  // still adds picture C at key 2.
  const ReaderCase cases[] = {
      {"one and two cell anchors, rows from 1",
       withMedia({{kDrawing1, drawing(anchor("twoCellAnchor", fromRow("1"), blip("rId1")) +
                                      anchor("oneCellAnchor", fromRow(" 4 "), blip("rId2")))},
                  {kRels1, kStandardRels}}),
       {{2, kPictureA}, {5, kPictureB}}},
      {"first picture of a row wins",
       withMedia({{kDrawing1, drawing(anchor("twoCellAnchor", fromRow("1"), blip("rId2")) +
                                      anchor("twoCellAnchor", fromRow("1"), blip("rId1")))},
                  {kRels1, kStandardRels}}),
       {{2, kPictureB}}},
      {"absolute anchors never count",
       withMedia({{kDrawing1, drawing("<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:pic>" + blip("rId1") +
                                      "</xdr:pic></xdr:absoluteAnchor>" +
                                      anchor("twoCellAnchor", fromRow("3"), blip("rId3")))},
                  {kRels1, kStandardRels}}),
       {{4, kPictureC}}},
      {"anchors without a row, a number, a picture id or a known target are passed over",
       withMedia({{kDrawing1, drawing(anchor("twoCellAnchor", "<xdr:from><xdr:col>1</xdr:col></xdr:from>", blip("rId1")) +
                                      anchor("twoCellAnchor", fromRow("x"), blip("rId1")) +
                                      anchor("twoCellAnchor", fromRow("6"), "<a:blip/>") +
                                      anchor("twoCellAnchor", fromRow("7"), blip("rId9")) +
                                      anchor("twoCellAnchor", fromRow("8"), blip("rId5")) +
                                      anchor("twoCellAnchor", fromRow("9"), blip("rId4")) +
                                      anchor("twoCellAnchor", fromRow("10"), "<a:blip/>" + blip("rId2")))},
                  {kRels1, kStandardRels}}),
       {{11, kPictureB}}},
      {"every drawing is read, in archive order",
       withMedia({{QStringLiteral("xl/drawings/drawing2.xml"), drawing(anchor("twoCellAnchor", fromRow("0"), blip("rId1")))},
                  {QStringLiteral("xl/drawings/_rels/drawing2.xml.rels"), kStandardRels},
                  {kDrawing1, drawing(anchor("twoCellAnchor", fromRow("0"), blip("rId2")) +
                                      anchor("twoCellAnchor", fromRow("1"), blip("rId3")))},
                  {kRels1, kStandardRels}}),
       {{1, kPictureA}, {2, kPictureC}}},
      {"a drawing without relationships is passed over",
       withMedia({{kDrawing1, drawing(anchor("twoCellAnchor", fromRow("1"), blip("rId1")))}}), {}},
      {"a drawing whose relationships do not parse is passed over",
       withMedia({{kDrawing1, drawing(anchor("twoCellAnchor", fromRow("1"), blip("rId1")))}, {kRels1, "<Relationships"}}),
       {}},
      {"a drawing that does not parse is passed over, others still count",
       withMedia({{kDrawing1, "<xdr:wsDr><xdr:twoCellAnchor>"},
                  {kRels1, kStandardRels},
                  {QStringLiteral("xl/drawings/drawing7.xml"), drawing(anchor("twoCellAnchor", fromRow("2"), blip("rId1")))},
                  {QStringLiteral("xl/drawings/_rels/drawing7.xml.rels"), kStandardRels}}),
       {{3, kPictureA}}},
      {"parts not named like drawings are not read",
       withMedia({{QStringLiteral("xl/drawings/drawingA.xml"), drawing(anchor("twoCellAnchor", fromRow("1"), blip("rId1")))},
                  {QStringLiteral("xl/drawings/_rels/drawingA.xml.rels"), kStandardRels}}),
       {}},
  };
  for (const ReaderCase& test : cases) {
    SCOPED_TRACE(test.label);
    // Whole maps are compared, so a picture too many fails as much as a missing one.
    EXPECT_EQ(readEmbeddedImagesByExcelRow(packageOf(test.parts)), test.expected);
  }
}

// The caller gets no error for unreadable input, just no pictures. In the last check the drawing
// on its own would give picture A at key 2; the extra entry ../escape is what empties the result.
TEST(XlsxEmbeddedImages, UnreadableBytesGiveAnEmptyMap) {
  EXPECT_TRUE(readEmbeddedImagesByExcelRow(QByteArray()).empty());
  EXPECT_TRUE(readEmbeddedImagesByExcelRow(QByteArrayLiteral("not a zip at all")).empty());
  // An archive with an unsafe name is refused whole.
  EXPECT_TRUE(readEmbeddedImagesByExcelRow(
                  packageOf(withMedia({{kDrawing1, drawing(anchor("twoCellAnchor", fromRow("1"), blip("rId1")))},
                                       {kRels1, kStandardRels},
                                       {QStringLiteral("../escape"), "x"}})))
                  .empty());
}

// The first two bytes FF D8 are enough for .jpg, and FF alone is not. Everything else here gets
// .png, even a GIF and empty input, so .png is the fallback and no proof of the format.
TEST(XlsxEmbeddedImages, ExtensionFollowsTheFirstBytes) {
  const std::pair<QByteArray, const char*> cases[] = {
      {QByteArray("\xFF\xD8\xFF\xE0", 4), ".jpg"},
      {QByteArray("\xFF\xD8", 2), ".jpg"},
      {QByteArray("\x89PNG\r\n\x1A\n", 8), ".png"},
      {QByteArrayLiteral("GIF89a"), ".png"},
      {QByteArray("\xFF", 1), ".png"},
      {QByteArray(), ".png"},
  };
  for (const auto& [bytes, extension] : cases) {
    EXPECT_EQ(imageExtensionFromMagic(bytes), QString::fromLatin1(extension)) << bytes.toHex().toStdString();
  }
}

}  // namespace
