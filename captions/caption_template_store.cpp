/*
 * Reads and writes the named caption styles as a single QSettings value. Adding a template loads
 * the whole list, changes or appends one entry and saves everything again. Loading, the
 * readability check and saving all rely on decodeList to judge the stored bytes, so they agree on
 * what counts as unreadable.
 */
#include "captions/caption_template_store.h"

#include "captions/captions_logging.h"
#include "core/json.h"
#include "core/record_coding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace vantorel::captions::CaptionTemplateStore {

namespace {

// All or nothing: one entry with a missing or invalid field rejects the whole list. A stored "[]"
// gives an empty vector, which callers can tell from nullopt. The style text is only required to
// be a string here; whether it decodes is found out in style().
std::optional<std::vector<Template>> decodeList(const QByteArray& data) {
    const auto array = core::json::parseArray(data);
    if (!array) return std::nullopt;
    std::vector<Template> out;
    try {
        for (const QJsonValue& v : *array) {
            if (!v.isObject()) return std::nullopt;
            const QJsonObject o = v.toObject();
            Template t;
            t.id = core::coding::requireUuid(o, "id");
            t.name = core::json::requireString(o, "name");
            t.captionStyleJSON = core::json::requireString(o, "captionStyleJSON");
            out.push_back(t);
        }
    } catch (const core::json::DecodeError&) {
        return std::nullopt;
    }
    return out;
}

QByteArray storedData(QSettings& settings) {
    const QVariant value = settings.value(kSettingsKey);
    // A missing key and a stored empty value look the same to callers, and both count as nothing
    // stored.
    if (!value.isValid()) return {};
    return value.toByteArray();
}

}  // namespace

std::vector<Template> loadTemplates() {
    QSettings settings;
    const QByteArray data = storedData(settings);
    if (data.isEmpty()) return {};
    return decodeList(data).value_or(std::vector<Template>{});
}

bool storedListIsReadable() {
    QSettings settings;
    const QByteArray data = storedData(settings);
    return data.isEmpty() || decodeList(data).has_value();
}

void saveTemplates(const std::vector<Template>& templates) {
    QJsonArray array;
    for (const Template& t : templates) {
        QJsonObject o;
        o["id"] = core::coding::uuidText(t.id);
        o["name"] = t.name;
        o["captionStyleJSON"] = t.captionStyleJSON;
        array.append(o);
    }
    QSettings settings;
    // Must be read before the new list is written under the same key, or the old bytes would be
    // gone.
    const QByteArray previous = storedData(settings);
    if (!previous.isEmpty() && !decodeList(previous)) {
        // The list the user sees as empty is still their data: keep it aside
        // instead of overwriting it with the list built from that empty reading.
        qCWarning(lcCaptions) << "[Captions] stored caption templates could not be read; kept a"
                                 " copy under"
                              << kUnreadableBackupKey;
        settings.setValue(kUnreadableBackupKey, previous);
    }
    settings.setValue(kSettingsKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
    // Writes the change out now rather than at a later event loop pass.
    settings.sync();
}

void addTemplate(const QString& name, const CaptionStyle& style) {
    std::vector<Template> templates = loadTemplates();
    const QString json = style.toJsonText();
    // A style that gives no JSON text leaves the stored list untouched.
    if (json.isEmpty()) return;
    bool replaced = false;
    for (Template& t : templates) {
        // The comparison is case-sensitive and stops at the first match.
        if (t.name == name) {
            t.captionStyleJSON = json;
            replaced = true;
            break;
        }
    }
    if (!replaced) templates.push_back(Template{QUuid::createUuid(), name, json});
    saveTemplates(templates);
}

std::optional<CaptionStyle> style(const QUuid& id) {
    for (const Template& t : loadTemplates()) {
        // The first entry with this id decides the result, even when its style does not decode.
        if (t.id == id) return CaptionStyle::decode(t.captionStyleJSON.toUtf8());
    }
    return std::nullopt;
}

}  // namespace vantorel::captions::CaptionTemplateStore
