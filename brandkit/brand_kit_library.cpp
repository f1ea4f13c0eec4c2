/*
 * Keeps the set of brand kits together with the id of the active one, and turns that set into JSON
 * and back. There are two ways in: fromJson throws on the first thing it cannot read, while
 * decodeStored catches decode errors kit by kit and falls back to a legacy single kit and then to
 * the default library. An active id that names no kit is tolerated in memory: activeKit resolves
 * it at each call, and normalise rewrites it.
 */
#include "brandkit/brand_kit_library.h"

#include "brandkit/brand_kit_logging.h"
#include "core/json.h"
#include "core/record_coding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>

#include <algorithm>

namespace vantorel::brandkit {

namespace coding = core::coding;
using core::json::DecodeError;

BrandKitLibrary BrandKitLibrary::makeDefault() {
    BrandKitLibrary library;
    library.kits.push_back(BrandKit::makeDefault());
    library.activeKitID = library.kits.front().id;
    return library;
}

// Returns a copy, so changes to it reach the library only through upsertKit. The default kit
// returned for an empty library is not added to it.
BrandKit BrandKitLibrary::activeKit() const {
    for (const auto& kit : kits) {
        if (kit.id == activeKitID) return kit;
    }
    if (!kits.empty()) return kits.front();
    return BrandKit::makeDefault();
}

std::vector<BrandCustomFont> BrandKitLibrary::allCustomFonts() const {
    std::vector<BrandCustomFont> fonts;
    QSet<QUuid> seen;
    for (const auto& kit : kits) {
        for (const auto& font : kit.customFonts) {
            // The same font can sit in several kits, for instance after a kit was duplicated, so
            // the id decides and the copy in the earliest kit wins, with that kit's isDefault
            // flag.
            if (seen.contains(font.id)) continue;
            seen.insert(font.id);
            fonts.push_back(font);
        }
    }
    return fonts;
}

void BrandKitLibrary::upsertKit(BrandKit kit) {
    // Overwrites whatever time the caller's kit carried, for a replaced kit as for an appended
    // one. The active id is left alone, so a caller adding a kit to work in sets activeKitID
    // itself.
    kit.updatedAt = QDateTime::currentDateTimeUtc();
    const auto it =
        std::find_if(kits.begin(), kits.end(), [&](const BrandKit& k) { return k.id == kit.id; });
    if (it != kits.end()) {
        *it = std::move(kit);
    } else {
        kits.push_back(std::move(kit));
    }
}

std::optional<BrandKit> BrandKitLibrary::removeKit(const QUuid& id) {
    if (kits.size() < 2) return std::nullopt;
    const auto it =
        std::find_if(kits.begin(), kits.end(), [&](const BrandKit& k) { return k.id == id; });
    if (it == kits.end()) return std::nullopt;
    // Copied before the erase, which invalidates the iterator; the copy is also what the caller
    // gets back.
    BrandKit removed = *it;
    kits.erase(it);
    // Runs after the erase, so front() is a kit that remains. The size check above guarantees
    // there is one.
    if (removed.id == activeKitID) activeKitID = kits.front().id;
    return removed;
}

void BrandKitLibrary::normalise() {
    if (kits.empty()) {
        *this = makeDefault();
        // makeDefault already sets a matching active id, so the check below is not needed.
        return;
    }
    const bool activeExists = std::any_of(kits.begin(), kits.end(),
                                          [&](const BrandKit& k) { return k.id == activeKitID; });
    if (!activeExists) activeKitID = kits.front().id;
}

QJsonObject BrandKitLibrary::toJson() const {
    QJsonArray array;
    for (const auto& kit : kits) array.append(kit.toJson());
    QJsonObject o;
    o.insert(QStringLiteral("kits"), array);
    o.insert(QStringLiteral("activeKitID"), coding::uuidText(activeKitID));
    return o;
}

// Strict reading: one bad kit fails the whole call. The active id is not compared with the kits,
// so call normalise when it must name one of them.
BrandKitLibrary BrandKitLibrary::fromJson(const QJsonObject& o) {
    BrandKitLibrary library;
    for (const QJsonValue& value : core::json::requireArray(o, QStringLiteral("kits"))) {
        if (!value.isObject()) throw DecodeError(QStringLiteral("kits"));
        library.kits.push_back(BrandKit::fromJson(value.toObject()));
    }
    library.activeKitID = coding::requireUuid(o, QStringLiteral("activeKitID"));
    return library;
}

namespace {

// A legacy document: one kit. Its name is trimmed ("Default" when blank) and
// its caption style rebuilt from the kit on its own style.
std::optional<BrandKitLibrary> decodeLegacyKit(const QJsonObject& object) {
    try {
        BrandKit kit = BrandKit::fromJson(object);
        // The trimmed text only tests for a blank name. A name of three spaces becomes "Default",
        // while " Acme " is stored with its spaces.
        const QString trimmed = kit.name.trimmed();
        if (trimmed.isEmpty()) kit.name = QStringLiteral("Default");
        kit.defaultCaptionStyle = kit.makeCaptionStyle(kit.defaultCaptionStyle);
        BrandKitLibrary library;
        // The id is read before the kit is moved into the list on the next line.
        library.activeKitID = kit.id;
        library.kits.push_back(std::move(kit));
        return library;
    } catch (const DecodeError& error) {
        qCWarning(lcBrandKit).noquote()
            << "[BrandKit] stored document is neither a library nor a kit:" << error.what();
        return std::nullopt;
    }
}

}  // namespace

BrandKitLibrary::Decoded BrandKitLibrary::decodeStored(const QByteArray& utf8) {
    Decoded result;
    const auto object = core::json::parseObject(utf8);
    if (!object) {
        qCWarning(lcBrandKit) << "[BrandKit] stored document is not a JSON object";
        result.library = makeDefault();
        return result;
    }

    const QJsonValue kitsValue = object->value(QStringLiteral("kits"));
    // The type test matters: an object whose "kits" is not an array goes on to the legacy reading
    // below.
    if (object->contains(QStringLiteral("kits")) && kitsValue.isArray()) {
        BrandKitLibrary library;
        for (const QJsonValue& value : kitsValue.toArray()) {
            try {
                if (!value.isObject()) throw DecodeError(QStringLiteral("kits"));
                library.kits.push_back(BrandKit::fromJson(value.toObject()));
            } catch (const DecodeError& error) {
                // One kit written by a newer version (or damaged) must not
                // cost every other kit at the next save.
                ++result.skippedKits;
                qCWarning(lcBrandKit).noquote()
                    << "[BrandKit] skipped a stored kit that cannot be read:" << error.what();
            }
        }
        const QJsonValue activeValue = object->value(QStringLiteral("activeKitID"));
        const auto active =
            activeValue.isString() ? coding::parseUuid(activeValue.toString()) : std::nullopt;
        if (!library.kits.empty()) {
            // A well-formed id is kept even if no kit read here has it; only an absent or
            // malformed one is replaced and counted as a repair.
            library.activeKitID = active ? *active : library.kits.front().id;
            result.library = std::move(library);
            result.outcome = (result.skippedKits > 0 || !active) ? DecodeOutcome::repairedLibrary
                                                                 : DecodeOutcome::library;
            return result;
        }
        // Zero skipped kits here means the stored list was empty. With three entries that all
        // failed, skippedKits is 3 and control goes on to the legacy reading, so the loss is not
        // reported as an intact library.
        if (result.skippedKits == 0) {
            // An empty list: the default library, nothing was lost.
            result.library = makeDefault();
            result.outcome = DecodeOutcome::library;
            return result;
        }
    }

    if (auto legacy = decodeLegacyKit(*object)) {
        result.library = std::move(*legacy);
        result.outcome = DecodeOutcome::legacyKit;
        return result;
    }
    result.library = makeDefault();
    result.outcome = DecodeOutcome::unreadable;
    return result;
}

}  // namespace vantorel::brandkit
