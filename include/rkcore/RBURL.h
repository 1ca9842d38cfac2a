// RBURL: a location (FTP, SFTP, AFP, SMB or a local file) as an object over the
// core's URL record (rkcore/rpf_url.h): parses URL texts and encapsulated
// "ravix://<url><kind><size>" texts, answers the parts, produces the text
// forms, and fetches a missing password from the keychain (RBKeychain).
//
// Ownership: made by the factories, held in std::shared_ptr; the object owns
// its record and frees it when it goes away. Thread: not synchronised (see
// Conventions.h); password() may block on the password store.
//
// Secrets: urlAsString() carries the password (it is the full form); the clean,
// pathless and encapsulated forms never do. dump() logs the password on its
// "Password" line, and nothing else in this class logs one. The core's AFP and
// SMB parsers trace every step, the password included; when this class parses
// (initWithString, initWithRavixURLString, newURLByAppending, copy) those
// traces go to the rkcore category at debug level with the password, its
// length and its last character masked as "********", never to standard
// output (see Conventions.h, "Secrets").
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include <rkcore/Conventions.h>
#include <rkcore/rpf_url.h>

namespace rk {

class RKCORE_EXPORT RBURL final {
    struct Tag {};

public:
    // A local file URL for an absolute path (its UTF-8 bytes). Item kind unset
    // (0). nullptr when memory is exhausted.
    static std::shared_ptr<RBURL> newLocalURLForPath(const QString &path);

    // The URL text parsed, then its path extended by "/" and `itemName` ("pub"
    // and "x" give "pub/x"; the path "/" gives "/x"; no path gives `itemName`
    // alone). nullptr when the text does not parse.
    static std::shared_ptr<RBURL> newURLByAppending(const QString &itemName, const QString &urlString);

    // Parses a URL text ("ftp://user:pass@host:port/path" and the sftp, afp,
    // smb and file forms). nullptr when no parser accepts it. A null QString is
    // a programming error: throws AssertionFailure (method
    // "-[RBURL initWithString:]", file "RBURL.m", line 97, description
    // "URL String Was NULL").
    static std::shared_ptr<RBURL> initWithString(const QString &urlString);

    // Parses an encapsulated text; the item kind comes from it. nullptr when it
    // does not parse (a null QString included).
    static std::shared_ptr<RBURL> initWithRavixURLString(const QString &ravixString);

    // A new object parsed from urlAsString(): the password travels, the item
    // kind and size do not. nullptr when there is no full text (no host, or a
    // registered login without a user name).
    std::shared_ptr<RBURL> copy() const;

    // The record (owned by this object; do not free it).
    rpf_url *cstruct() const;
    // Stores `record` (taken over; freed with this object) and answers the
    // previous one, which the caller now owns (free it with rpf_url_dealloc).
    [[nodiscard]] rpf_url *setCStruct(rpf_url *record);
    // Sets the item kind (1 directory, 2 file, 3 alias, 0 unknown).
    void setURIType(int32_t itemType);
    int32_t uriType() const;

    // The login name ("anonymous" for anonymous logins), "No Username" when
    // there is none.
    QString username() const;
    // The password: the record's (anonymous logins have a default one), else
    // the keychain's internet password for hostname, username and port, which
    // is then kept in the record so that later calls do not ask again. A null
    // QString when neither has one.
    QString password() const;
    // Host name; null when none.
    QString hostname() const;
    int32_t port() const;
    // The item path (for remote schemes without the leading "/"); null when none.
    QString path() const;
    // Last component of path() ("pub/x/" gives "x", "/" gives "/"); null when
    // there is no path.
    QString filename() const;
    // The text after the last '/' of the path: "" for a path ending in '/', the
    // whole path when it has no '/'; null when there is no path.
    QString itemName() const;
    // The size of the item pointed to, as the encapsulated text gave it.
    int32_t itemSize() const;

    bool isAnonymous() const;
    bool isFTPURL() const;
    bool isSecureFTPURL() const;
    bool isLocalFileURL() const;
    bool itemPointedToIsADirectory() const;
    bool itemPointedToIsAFile() const;
    bool itemPointedToIsAlias() const;

    void setIsAnonymous(bool anonymous);
    // Replaces the path with `path` (UTF-8); a null QString removes it.
    void setNewPath(const QString &path);

    // Text forms; null when the record has none (see rpf_url.h).
    QString urlAsString() const;      // with the password
    QString urlAsCleanString() const; // password position empty
    QString urlWithoutPath() const;   // server only (FTP, SFTP, file)
    // "ravix://<clean text><itemType><itemSize()>".
    QString urlAsRavixStringWithType(int32_t itemType) const;

    // Stores password() in the keychain for hostname, username and port.
    // false when any of the three is null; true without storing for a local
    // file URL; else what RBKeychain::setInternetPassword answers.
    bool _savePasswordInKeychain() const;

    // Writes the parts and text forms to the rkcore category, twelve lines from
    // "RBURL Dump" to "End RBURL Dump". The "\t\tPassword : " line shows the
    // password (asking the keychain if need be): do not call this where logs
    // are kept. The "\t\tURL : " line shows the full text with the password
    // masked as "********". Missing values show as "(null)".
    void dump() const;

    RBURL(Tag, rpf_url *record);
    ~RBURL();
    RBURL(const RBURL &) = delete;
    RBURL &operator=(const RBURL &) = delete;

private:
    rpf_url *_ourURL;
    int32_t _itemTypeWePointTo = 0;
};

} // namespace rk
