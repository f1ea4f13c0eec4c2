#pragma once

#include "brandkit/brand_kit.h"

#include <QByteArray>
#include <QJsonObject>
#include <QUuid>

#include <optional>
#include <vector>

namespace vantorel::brandkit {

// The saved set of brand kits with the id of the active one: a plain value.
// BrandKitStore reads and writes it as one document.
struct BrandKitLibrary {
    std::vector<BrandKit> kits;  // in the order they were added
    QUuid activeKitID;

    bool operator==(const BrandKitLibrary&) const = default;

    // One default kit, active.
    static BrandKitLibrary makeDefault();

    // The kit named by activeKitID, else the first kit, else the default kit.
    BrandKit activeKit() const;
    // The fonts of all kits in order, each font id once (the first seen).
    std::vector<BrandCustomFont> allCustomFonts() const;
    // Stamps the kit's updatedAt with the current time, then replaces the kit
    // with the same id or appends it.
    void upsertKit(BrandKit kit);
    // Never removes the last kit: with fewer than two kits nothing changes and
    // nothing is returned. Removing the active kit activates the first one left.
    std::optional<BrandKit> removeKit(const QUuid& id);
    // At least one kit (the default one when empty) and an active id that
    // names one of them: the form every written document has.
    void normalise();

    // {"kits": [...], "activeKitID": "..."}.
    QJsonObject toJson() const;
    // Both keys required; throws core::json::DecodeError when either is
    // missing or any kit fails to decode.
    static BrandKitLibrary fromJson(const QJsonObject& object);

    // How a stored document read.
    enum class DecodeOutcome {
        library,          // a library, taken as stored
        repairedLibrary,  // a library of which some kits or the active id could not be read
        legacyKit,        // a single kit from before libraries
        unreadable,       // nothing could be read: the default library
    };
    struct Decoded;
    // Reads a stored document: a library, else a legacy single kit (its name
    // trimmed, "Default" when blank, its caption style rebuilt from the kit),
    // else the default library. Kits of a library are read one by one, so one
    // unreadable kit does not cost the others; a missing or unknown-format
    // active id falls back to the first readable kit.
    static Decoded decodeStored(const QByteArray& utf8);
};

struct BrandKitLibrary::Decoded {
    BrandKitLibrary library;
    DecodeOutcome outcome = DecodeOutcome::unreadable;
    int skippedKits = 0;
};

}  // namespace vantorel::brandkit
