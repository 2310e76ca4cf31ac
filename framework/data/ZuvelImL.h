#pragma once
// TZuvelImageList: the shared 16×16 images of menus, tool bars and button glyphs. The pictures
// are drawn by the program itself; the positions are the ones the forms and actions name.

#include "platform/widgets/StdActns.h"

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <memory>
#include <vector>

// Positions of the images the forms and the actions use.
namespace ZuvelImage {
inline constexpr int FindFile = 3;      // open a file (logo file search)
inline constexpr int Ok = 6;            // OK / save
inline constexpr int RecordEdit = 19;   // edit the record
inline constexpr int RecordNew = 20;    // add a record or an item
inline constexpr int RecordDelete = 21; // delete the record or the item
inline constexpr int FindNow = 24;      // search
inline constexpr int MoveUp = 25;
inline constexpr int MoveDown = 26;
inline constexpr int Calculator = 27;
inline constexpr int Calendar = 28;
inline constexpr int Cancel = 29;
inline constexpr int AddLookup = 30; // add a lookup entry (business type, contact state, province)
inline constexpr int Help = 33;
inline constexpr int Print = 37;
inline constexpr int PrintSetup = 38;
inline constexpr int Refresh = 39;
inline constexpr int ThaiEnglish = 49; // retype Thai / English
inline constexpr int HelpTopics = 53;
inline constexpr int Copy = 60;
inline constexpr int Cut = 61;
inline constexpr int EditDelete = 62;
inline constexpr int Paste = 63;
inline constexpr int Undo = 64;
inline constexpr int Email = 81;
inline constexpr int Screencam = 96;
// Number of positions the list holds (the unused ones are empty images).
inline constexpr int Count = 97;
// Every position that has a picture, in ascending order.
inline constexpr int Used[] = {
    FindFile, Ok,     RecordEdit, RecordNew, RecordDelete, FindNow,    MoveUp,   MoveDown,    Calculator,
    Calendar, Cancel, AddLookup,  Help,      Print,        PrintSetup, Refresh,  ThaiEnglish, HelpTopics,
    Copy,     Cut,    EditDelete, Paste,     Undo,         Email,      Screencam};
} // namespace ZuvelImage

class TZuvelImageList : public QObject, public TImageSource {
    Q_OBJECT
public:
    explicit TZuvelImageList(QObject* owner = nullptr);
    ~TZuvelImageList() override;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return static_cast<int>(m_images.size()); }

    // Background the images are drawn on by GetBitmap; an invalid colour (the default) keeps
    // them transparent.
    QColor BkColor() const { return m_bkColor; }
    void SetBkColor(const QColor& color) { m_bkColor = color; }

    // Appends an image (scaled to the list's size); returns its position.
    int Add(const QPixmap& image);
    void Clear() { m_images.clear(); }

    // The image at the position on the list's background; a null pixmap for a position outside
    // the list.
    QPixmap GetBitmap(int index) const;
    QIcon GetIcon(int index) const override;
    // Draws the image into the bitmap on the button-face colour of the palette; the list's own
    // background colour stays as it was. False (bitmap untouched) for a position outside the list.
    bool GetGlyph(int index, QPixmap& bitmap) const;

    // One position: its picture, read from its file at the first use.
    struct TEntry;

private:
    // The picture at a valid position, read from its file at the first use.
    const QPixmap& image(int index) const;

    int m_width = 16;
    int m_height = 16;
    QColor m_bkColor;
    // Shared with the icons handed out, which read the picture when they are first drawn.
    std::vector<std::shared_ptr<TEntry>> m_images;
};
