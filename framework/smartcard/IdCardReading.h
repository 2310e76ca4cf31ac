#pragma once
// Reading a Thai national ID card with its fixed command sequence, and decoding its name,
// address and date blocks. The ID-card form sends the commands and shows the result.

#include "platform/core/Exceptions.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

// An index past the end of a list.
class EStringListError : public zv::Exception {
public:
    using zv::Exception::Exception;
};

// The identity block holds no valid citizen number (its fetch failed, or the number is blank,
// damaged or fails its check digit).
class EIdNumberError : public zv::Exception {
public:
    using zv::Exception::Exception;
};

// One date of the card: the value (invalid when the card gives none, as on a lifetime card or
// a day or month written 00) and the text the form shows.
struct TIdCardDate {
    QDate Date;
    QString Text;
};

class TIdCardReading {
public:
    // Sends one command (hex text) and answers the data bytes of the response.
    using TSendCommand = std::function<QByteArray(const QString& hex)>;
    using TLog = std::function<void(const QString& line)>;

    static constexpr int PhotoBufferSize = 5120;

    QString IdNumber;
    QString ThaiInitial, ThaiName, ThaiSurName;
    QString EngInitial, EngName, EngSurName;
    QString AddrNo, Tork, Road, Tambol, Amphor, Province;
    TIdCardDate BirthDate, IssueDate, ExpiryDate;
    bool ReadPhoto = false;
    QImage Photo;

    // The fixed commands of one block: select, read, fetch.
    static QStringList BlockCommands(int offset, int length);
    // Every command a reading sends, in order (with the photo's when readPhoto).
    static QStringList CommandSequence(bool readPhoto);

    // Clears the texts, sets the dates to today, reads and decodes the four blocks (and the
    // photo when ReadPhoto). Bad card data throws: EIdNumberError for an identity block without
    // a valid citizen number (before any other block is read), EStringListError for a name
    // block of fewer than seven parts, zv::EConvertError for a date that is no date,
    // zv::Exception for a photo that is not a JPEG.
    void ReadCard(const TSendCommand& send, const TLog& log,
                  const std::function<void(int position)>& photoProgress = {});

    void ParseNames(const QString& block);
    void ParseAddress(const QString& block);
    void ParseCardDates(const QString& block);
    // Province without a leading "จังหวัด".
    QString GetProvince() const;

    // Thirteen digits, the last the check digit of the first twelve.
    static bool IsCitizenId(const QString& number);

    // dd/mm/yyyy with the year + 543.
    static QString DateToThaiText(const QDate& date);
    // Eight digits yyyymmdd in the Buddhist era; "99999999" and a day or month 00 give no date
    // and the digits as dd/mm/yyyy.
    static TIdCardDate DecodeCardDate(const QString& digits);
    // Blanks become "#", runs of "#" one, then split; no empty last part.
    static QStringList SplitWords(const QString& block);

    // The photo as it came from the card, at most PhotoBufferSize bytes.
    QByteArray PhotoData() const { return QByteArray(m_photo.data(), m_photoSize); }

private:
    void ClearTexts();

    std::array<char, PhotoBufferSize> m_photo{};
    int m_photoSize = 0;
};
