/*
 * Maps a spoken word, together with the words around it, to an emoji and a score.
 * lookupEmojiReaction normalises the word, tries phrases ending in it, drops stop words, then asks
 * the word tables and the context rules in falling order of score. The first hit wins, so a word
 * listed in two tables takes its emoji from the one asked earlier. The tables are built on first
 * use and only read afterwards. Matching is exact, so keys, context and previous words must all be
 * in the form normalizeEmojiWord produces.
 */
#include "captions/emoji_reaction_lexicon.h"

#include "core/word_sets.h"
#include "platform/text_tokenizer.h"

#include <QHash>
#include <QSet>

#include <initializer_list>
#include <vector>

namespace vantorel::captions {

namespace {

// Joins code points into one string. Points above U+FFFF become surrogate pairs, so U+1F525 has
// length 2. Where a row adds 0xFE0F, the variation selector asks for the colour form of a
// character that may otherwise be drawn as text.
QString emojiOf(std::initializer_list<char32_t> points) {
    QString out;
    for (const char32_t p : points) out += QString::fromUcs4(&p, 1);
    return out;
}

// Both lists merely refer to arrays that belong to the calling expression, so a Row must not be
// kept after buildTable returns.
struct Row {
    std::initializer_list<char32_t> points;
    std::initializer_list<const char*> words;
};

using WordTable = QHash<QString, QString>;

// Copies the rows into a hash with one entry per word. insert() replaces, so if a word stands in
// two rows of one table, the later row counts. Keys are read as Latin-1.
WordTable buildTable(std::initializer_list<Row> rows) {
    WordTable table;
    for (const Row& row : rows) {
        const QString emoji = emojiOf(row.points);
        for (const char* w : row.words) table.insert(QString::fromLatin1(w), emoji);
    }
    return table;
}

// The common stop words, and the discourse, ordering and everyday verbs that
// would otherwise pick an emoji for a word that says nothing.
const QSet<QString>& stopWords() {
    // These words are stopped on their own but still work inside phrases, because phrases are
    // tried first: "out" gives nothing, "came out" gives an emoji. Contractions are written
    // without the apostrophe, as "im", to match normalised words.
    static const QSet<QString> set = core::stopWordsWith(
        {"above",   "after",   "although", "around", "back",  "basically", "because", "before",
         "below",   "both",    "came",     "come",   "down",  "during",    "else",    "first",
         "go",      "however", "im",       "know",   "like",  "literally", "look",    "made",
         "make",    "need",    "next",     "no",     "not",   "now",       "ok",      "okay",
         "only",    "out",     "over",     "put",    "said",  "say",       "second",  "see",
         "shall",   "since",   "still",    "take",   "tell",  "therefore", "think",   "third",
         "through", "thus",    "today",    "told",   "took",  "up",        "use",     "used",
         "want",    "well",    "went",     "where",  "while", "why",       "yes",     "yet"});
    return set;
}

// A phrase fires on its last word, with the earlier ones taken from the previous words. Keys are
// two to four normalised words joined by single spaces, as in "cant believe"; a longer key would
// never be found. The last word needs at least two characters, since lookupEmojiReaction drops
// shorter ones before it looks here. Keycap digits take three code points: the digit, the
// variation selector and the enclosing keycap.
const WordTable& phraseTable() {
    static const WordTable table = buildTable({
        {{0x1F6CD, 0xFE0F},
         {"second hand", "thrift store", "just bought", "i bought", "picked up"}},
        {{0x1F4A8}, {"spray bottle"}},
        {{0x1F58C, 0xFE0F},
         {"soft brush", "stiff brush", "scrub brush", "cleaning brush", "horsehair brush"}},
        {{0x1FAA5}, {"tooth brush"}},
        {{0x270F, 0xFE0F}, {"magic eraser"}},
        {{0x1F9EA}, {"baking soda"}},
        {{0x1F9E2}, {"no cap"}},
        {{0x1F64F}, {"on god", "thank god"}},
        {{0x1F90C}, {"chef kiss", "chefs kiss", "ate that"}},
        {{0x1F525}, {"on fire", "so fire"}},
        {{0x1F92F}, {"mind blown", "mind blowing", "cant believe", "looks incredible"}},
        {{0x1F680}, {"game changer"}},
        {{0x1F4A1}, {"life hack", "pro tip"}},
        {{0x2B50}, {"main character"}},
        {{0x1F6A8}, {"big deal"}},
        {{0x274C}, {"big mistake"}},
        {{0x0031, 0xFE0F, 0x20E3}, {"step one", "first step"}},
        {{0x0032, 0xFE0F, 0x20E3}, {"step two"}},
        {{0x0033, 0xFE0F, 0x20E3}, {"step three"}},
        {{0x2705}, {"final step"}},
        {{0x1F440},
         {"before and after", "look at", "look how", "check it", "check this", "found this"}},
        {{0x1F62C}, {"looked ruined", "looks ruined"}},
        {{0x1F929}, {"look amazing", "looks amazing"}},
        {{0x1F60D}, {"so good", "i love"}},
        {{0x2728}, {"so clean", "came out", "turned out"}},
        {{0x1F631}, {"oh my", "no way"}},
        {{0x1F628}, {"oh no"}},
        {{0x1F624}, {"i hate"}},
        {{0x1FAE1}, {"believe me", "trust me"}},
        {{0x23F3}, {"wait for"}},
        {{0x270B}, {"hold on"}},
        {{0x1F6D1}, {"stop doing"}},
        {{0x1F3E0}, {"brought home"}},
    });
    return table;
}

// The first table asked after the stop words. A word added here hides its entries in the later
// tables and rules. A phrase still comes before it: "mistake" alone gives U+1F605, but "big
// mistake" gives U+274C.
const WordTable& reactionTable() {
    static const WordTable table = buildTable({
        {{0x1F525}, {"fire", "lit", "bussin", "slaps", "flames", "hot"}},
        {{0x1F976}, {"cold", "ice"}},
        {{0x1F929}, {"amazing", "amazed", "stunning", "gorgeous", "excited", "excitement"}},
        {{0x1F92F}, {"incredible", "mind", "blown", "wild", "crazy"}},
        {{0x1F631}, {"insane", "shocked", "surprised", "surprise"}},
        {{0x1F62E}, {"unbelievable", "wow", "whoa"}},
        {{0x1F60D}, {"beautiful", "obsessed"}},
        {{0x2764, 0xFE0F}, {"love", "loved"}},
        {{0x1F4AF}, {"perfect"}},
        {{0x2728}, {"flawless"}},
        {{0x1F44F}, {"excellent", "impressive"}},
        {{0x1F922}, {"disgusting", "gross", "nasty", "eww", "ew", "filthy", "grimy", "disaster"}},
        {{0x1F9A0}, {"mold", "moldy", "mould", "mouldy"}},
        {{0x1F62C}, {"yuck", "yikes", "ruined", "destroyed", "trashed", "wrecked"}},
        {{0x1F60A}, {"happy", "happiness", "glad"}},
        {{0x1F622}, {"sad", "upset", "heartbroken"}},
        {{0x1F62D}, {"crying", "cried", "tears"}},
        {{0x1F621}, {"angry", "furious", "mad"}},
        {{0x1F624}, {"frustrated", "annoyed", "difficult", "struggle", "struggled"}},
        {{0x1F630}, {"worried", "nervous", "anxious"}},
        {{0x1F628}, {"scared", "fear", "terrified"}},
        {{0x1F914}, {"confused", "puzzled"}},
        {{0x1F610}, {"bored", "meh"}},
        {{0x1F629}, {"tired", "exhausted", "drained"}},
        {{0x1F60C}, {"relieved", "satisfied", "phew"}},
        {{0x1F602}, {"funny", "hilarious", "lol", "lmao"}},
        {{0x1F601}, {"smile", "smiling", "grin"}},
        {{0x1F609}, {"wink", "winking"}},
        {{0x1F644}, {"skeptical", "doubt", "doubtful"}},
        {{0x1F633}, {"embarrassed", "awkward"}},
        {{0x1F979}, {"proud", "blessed", "grateful"}},
        {{0x1F92E}, {"sick", "nauseous"}},
        {{0x1F623}, {"pain", "hurt", "ouch"}},
        {{0x2705}, {"done", "finished", "complete"}},
        {{0x1F64C}, {"finally"}},
        {{0x1F4AA}, {"nailed", "crushed"}},
        {{0x1F60E}, {"easy"}},
        {{0x26A0, 0xFE0F}, {"warning", "careful", "caution"}},
        {{0x1F605}, {"mistake", "oops"}},
        {{0x1F480}, {"fail", "failed", "failure"}},
    });
    return table;
}

// Asked after reactionTable, so a word present there never gets its slang emoji from here.
const WordTable& slangTable() {
    static const WordTable table = buildTable({
        {{0x1F480}, {"dead", "skull", "deceased", "rip", "cooked"}},
        {{0x1FAE0}, {"melting", "unhinged"}},
        {{0x1F485}, {"slay", "slaying", "serving"}},
        {{0x1F90C}, {"ate", "eaten"}},
        {{0x1F451}, {"queen", "king"}},
        {{0x2B50}, {"iconic", "main", "character"}},
        {{0x1F3C6}, {"legendary"}},
        {{0x1F9E2}, {"cap"}},
        {{0x1F4AF}, {"facts"}},
        {{0x2728}, {"vibe", "vibes", "era"}},
        {{0x1F92B}, {"lowkey"}},
        {{0x1F525}, {"highkey"}},
        {{0x1FAC2}, {"bestie"}},
        {{0x1F4A1}, {"gaslit", "gaslighting"}},
        {{0x1FAE1}, {"understood", "respectfully"}},
        {{0x1F610}, {"mid"}},
        {{0x1F62C}, {"cringe"}},
        {{0x1F4CA}, {"ratio"}},
        {{0x2705}, {"valid"}},
        {{0x1F4B8}, {"rent"}},
    });
    return table;
}

// There is no stemming, so each inflected form needs its own entry. Forms of "brush" are left to
// cleaningToolEmoji, because their emoji depends on the context. Some of these verbs are also in
// cleaningContextWords, where they change what neighbouring words yield.
const WordTable& actionVerbTable() {
    static const WordTable table = buildTable({
        {{0x1F9FC}, {"clean", "cleaning", "cleaned", "wash", "washing", "washed"}},
        {{0x1F9FD}, {"scrub", "scrubbing", "scrubbed"}},
        {{0x1F9FB}, {"wipe", "wiping", "wiped"}},
        {{0x1F4A8}, {"spray", "spraying", "sprayed", "dry", "drying", "dried"}},
        {{0x1F9F4},
         {"apply", "applying", "applied", "condition", "conditioning", "conditioned", "massage",
          "massaging", "massaged"}},
        {{0x2728},
         {"polish", "polishing", "polished", "restore", "restoring", "restored", "buff", "buffing",
          "buffed", "transform", "transforming", "transformed"}},
        {{0x1F527}, {"repair", "repairing", "repaired", "fix", "fixing", "fixed"}},
        {{0x1F6E1, 0xFE0F}, {"protect", "protecting", "protected"}},
        {{0x1F4A7}, {"rinse", "rinsing", "rinsed"}},
        {{0x1F6CD, 0xFE0F},
         {"buy", "buying", "bought", "purchase", "purchased", "thrift", "thrifted", "thrifting"}},
        {{0x1F440}, {"found", "discover", "discovered", "show", "showing", "showed"}},
        {{0x1F62E}, {"reveal", "revealing", "revealed"}},
    });
    return table;
}

// The last resort, with the lowest score. "home" found here scores 6, while "brought home" reaches
// the same emoji through phraseTable with 11.
const WordTable& topicTable() {
    static const WordTable table = buildTable({
        {{0x1F4B0}, {"money", "cash", "dollars", "euros", "rich", "wealthy", "millionaire"}},
        {{0x1F4B8}, {"paid", "payment", "expensive", "pricey"}},
        {{0x1F389}, {"free"}},
        {{0x1F3F7, 0xFE0F}, {"deal", "bargain", "sale"}},
        {{0x2705}, {"cheap", "affordable"}},
        {{0x1F3C6}, {"win", "won", "winner", "winning", "champion", "championship", "best"}},
        {{0x1F410}, {"goat"}},
        {{0x1F3AF}, {"goal", "goals"}},
        {{0x1F440}, {"results", "outcome", "result"}},
        {{0x1F4A1}, {"tip", "tips", "trick", "tricks", "hack", "hacks", "lifehack"}},
        {{0x1F92B}, {"secret", "secrets"}},
        {{0x1F4D6}, {"tutorial"}},
        {{0x1F446}, {"steps", "step"}},
        {{0x1F62E}, {"difference"}},
        {{0x2728}, {"change"}},
        {{0x1F355}, {"pizza"}},
        {{0x1F354}, {"burger"}},
        {{0x1F32E}, {"taco"}},
        {{0x1F363}, {"sushi"}},
        {{0x1F35C}, {"ramen"}},
        {{0x1F35D}, {"pasta"}},
        {{0x1F969}, {"steak"}},
        {{0x2615}, {"coffee"}},
        {{0x1F37A}, {"beer"}},
        {{0x1F377}, {"wine"}},
        {{0x1F382}, {"cake"}},
        {{0x1F36A}, {"cookie"}},
        {{0x1F60B}, {"delicious", "yummy", "tasty"}},
        {{0x1F3CB, 0xFE0F}, {"gym", "workout", "exercise"}},
        {{0x1F3C3}, {"run", "running", "ran"}},
        {{0x1F4AA}, {"strong", "strength", "grind", "grinding", "work"}},
        {{0x1F3B5}, {"music", "song", "songs"}},
        {{0x1F3A4}, {"sing", "singing", "sang"}},
        {{0x1F483}, {"dance", "dancing"}},
        {{0x1F3AC}, {"movie", "film"}},
        {{0x1F3AE}, {"game", "gaming"}},
        {{0x2600, 0xFE0F}, {"sun", "sunny", "sunshine"}},
        {{0x1F327, 0xFE0F}, {"rain", "rainy"}},
        {{0x2744, 0xFE0F}, {"snow", "snowy"}},
        {{0x1F4A7}, {"water"}},
        {{0x1F436}, {"dog", "puppy"}},
        {{0x1F431}, {"cat", "kitten"}},
        {{0x1F4F1}, {"phone"}},
        {{0x1F4BB}, {"computer"}},
        {{0x1F4F7}, {"camera"}},
        {{0x1F3E0}, {"home", "house"}},
        {{0x1F373}, {"kitchen"}},
        {{0x1F6BF}, {"bathroom"}},
    });
    return table;
}

// These words steer the choice for their neighbours and need no emoji of their own: "deep" next to
// "jacket" turns the coat into soap. Forms are matched exactly, so a new one must be added in
// full.
const QSet<QString>& cleaningContextWords() {
    static const QSet<QString> set = core::wordSet(
        {"clean",      "cleaning",  "cleaned",   "condition", "conditioning", "conditioned",
         "restore",    "restoring", "restored",  "repair",    "repairing",    "repaired",
         "fix",        "fixing",    "fixed",     "polish",    "polishing",    "polished",
         "treat",      "treating",  "treated",   "apply",     "applying",     "applied",
         "wipe",       "wiping",    "wiped",     "spray",     "spraying",     "sprayed",
         "scrub",      "scrubbing", "scrubbed",  "brush",     "brushing",     "brushed",
         "moisturize", "hydrate",   "protect",   "care",      "maintain",     "maintenance",
         "remove",     "removing",  "eliminate", "strip",     "refresh",      "buff",
         "buffing",    "rub",       "rubbing",   "massage",   "rinse",        "soak",
         "deep",       "thoroughly"});
    return set;
}

// Used for stains and spots. "back" counts here although it is a stop word, because the stop list
// is applied to the word being looked up and not to its context.
const QSet<QString>& restorationContextWords() {
    static const QSet<QString> set =
        core::wordSet({"restore", "restoring", "restored", "revive", "reviving", "revived",
                       "transform", "transforming", "transformed", "bring", "brought", "back",
                       "rescue", "save", "saved", "refresh"});
    return set;
}

const QSet<QString>& shoeWords() {
    static const QSet<QString> set =
        core::wordSet({"shoe", "shoes", "sneaker", "sneakers", "kicks", "sneakerhead"});
    return set;
}

// An empty context gives false, so rules that depend on it fall back to their plain answer or to
// none.
bool anyIn(const QStringList& context, const QSet<QString>& set) {
    for (const QString& w : context)
        if (set.contains(w)) return true;
    return false;
}

bool hasCleaningContext(const QStringList& context) {
    return anyIn(context, cleaningContextWords());
}

bool oneOf(const QString& word, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (word == QLatin1String(w)) return true;
    return false;
}

std::optional<QString> lookup(const WordTable& table, const QString& word) {
    const auto it = table.constFind(word);
    if (it == table.constEnd()) return std::nullopt;
    return it.value();
}

// Tab plus the Unicode space separators, which include the no-break space. Line breaks are control
// characters and do not count.
bool isHorizontalSpace(char32_t c) {
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

// Covers the Unicode punctuation classes. Symbols such as "$" or "+" belong to other classes, so
// trimming leaves them on the word.
bool isPunctuation(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Lowers the case, trims punctuation and spaces at both ends and removes apostrophes throughout:
// "Can't!" becomes "cant". Other inner characters stay, so a hyphenated word remains one word.
// Input made of punctuation alone gives an empty string.
QString normalizeEmojiWord(const QString& word) {
    // Working on code points keeps the trimming from cutting a surrogate pair in half.
    const QList<uint> points = word.toLower().toUcs4();
    qsizetype from = 0;
    qsizetype to = points.size();
    auto trimmable = [](char32_t c) { return isPunctuation(c) || isHorizontalSpace(c); };
    while (from < to && trimmable(points[from])) ++from;
    while (to > from && trimmable(points[to - 1])) --to;
    QString out;
    for (qsizetype i = from; i < to; ++i) {
        const char32_t c = points[i];
        // The straight and the typographic apostrophe are both dropped, so either spelling reaches
        // the same key.
        if (c == U'\'' || c == 0x2019) continue;
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

bool isEmojiStopWord(const QString& normalizedWord) {
    return stopWords().contains(normalizedWord);
}

std::optional<QString> lookupPhraseEmoji(const QString& normalizedWord,
                                         const QStringList& previousWords) {
    QStringList sequence = previousWords;
    sequence.append(normalizedWord);
    // The longest window comes first, so a longer phrase beats a shorter one with the same ending.
    // With "i", "just" before "bought", the windows of 4 and 3 both give "i just bought" and miss,
    // then 2 gives "just bought" and hits.
    for (int n = 4; n >= 2; --n) {
        // With little history the start would be negative; stopping at 0 uses what there is.
        const qsizetype from = std::max<qsizetype>(sequence.size() - n, 0);
        QStringList items;
        // Words that normalised to nothing are skipped but still take a place in the window: "on",
        // "", "fire" is found as "on fire" at 3, not at 2.
        for (qsizetype i = from; i < sequence.size(); ++i)
            if (!sequence[i].isEmpty()) items.append(sequence[i]);
        if (auto hit = lookup(phraseTable(), items.join(u' '))) return hit;
    }
    return std::nullopt;
}

std::optional<QString> reactionWordEmoji(const QString& word) {
    return lookup(reactionTable(), word);
}

std::optional<QString> slangEmoji(const QString& word) {
    return lookup(slangTable(), word);
}

std::optional<QString> actionVerbEmoji(const QString& word) {
    return lookup(actionVerbTable(), word);
}

// Handles tools whose emoji may depend on the words nearby. An empty result lets
// lookupEmojiReaction go on to objectEmoji and then topicEmoji.
std::optional<QString> cleaningToolEmoji(const QString& word, const QStringList& context) {
    if (oneOf(word, {"brush", "brushes", "brushing", "brushed"})) {
        // A substring test, so "toothpaste" counts as well. This pass covers the whole context
        // before hair is considered, so teeth win wherever they are mentioned.
        for (const QString& c : context)
            if (c.contains(QLatin1String("tooth"))) return emojiOf({0x1FAA5});
        for (const QString& c : context)
            if (oneOf(c, {"hair", "scalp", "comb", "ponytail"})) return emojiOf({0x1FAAE});
        return emojiOf({0x1F58C, 0xFE0F});
    }
    if (oneOf(word, {"broom", "brooms", "sweep", "sweeping", "swept"})) return emojiOf({0x1F9F9});
    if (oneOf(word, {"sponge", "sponges"})) return emojiOf({0x1F9FD});
    if (oneOf(word, {"towel", "towels", "tissue", "tissues"})) return emojiOf({0x1F9FB});
    if (oneOf(word, {"toothbrush", "toothbrushes"})) return emojiOf({0x1FAA5});
    if (oneOf(word, {"eraser", "erasers"})) return emojiOf({0x270F, 0xFE0F});
    if (oneOf(word, {"sprayer", "sprayers"})) {
        // Without a cleaning word nearby the meaning is too open, and no emoji is chosen.
        if (hasCleaningContext(context)) return emojiOf({0x1F4A8});
        return std::nullopt;
    }
    if (oneOf(word, {"bottle", "bottles"})) {
        // "conditioner" and "cleaner" are not in cleaningContextWords, so they are tested here by
        // name. A bottle beside "water" alone gives nothing.
        bool named = false;
        for (const QString& c : context)
            if (oneOf(c, {"spray", "conditioner", "cleaner"})) named = true;
        if (named || hasCleaningContext(context)) return emojiOf({0x1F9F4});
        return std::nullopt;
    }
    if (oneOf(word, {"debris", "dust", "lint"})) return emojiOf({0x1F9F9});
    return std::nullopt;
}

// The first matching rule decides. Context matters for outerwear, oils, vehicles and stains; the
// other objects have a fixed emoji.
std::optional<QString> objectEmoji(const QString& word, const QStringList& context) {
    const bool cleaning = hasCleaningContext(context);
    if (shoeWords().contains(word)) return emojiOf({0x1F45F});
    if (oneOf(word, {"boot", "boots"})) return emojiOf({0x1F462});
    if (oneOf(word, {"heel", "heels"})) return emojiOf({0x1F460});
    if (oneOf(word, {"loafer", "loafers"})) return emojiOf({0x1F97F});
    if (oneOf(word, {"bag", "purse", "handbag", "tote", "clutch"})) return emojiOf({0x1F45C});
    if (oneOf(word, {"backpack", "rucksack"})) return emojiOf({0x1F392});
    if (word == QLatin1String("wallet")) return emojiOf({0x1F45B});
    if (word == QLatin1String("belt")) return emojiOf({0x1F517});
    if (word == QLatin1String("watch")) return emojiOf({0x231A});
    if (word == QLatin1String("ring")) return emojiOf({0x1F48D});
    if (oneOf(word, {"necklace", "chain"})) return emojiOf({0x1F4FF});
    if (oneOf(word, {"sunglasses", "shades"})) return emojiOf({0x1F576, 0xFE0F});
    if (oneOf(word, {"jacket", "coat", "blazer", "hoodie"}))
        return cleaning ? emojiOf({0x1F9FC}) : emojiOf({0x1F9E5});
    if (oneOf(word, {"shirt", "tshirt", "tee"})) return emojiOf({0x1F455});
    if (oneOf(word, {"pants", "jeans", "trousers"})) return emojiOf({0x1F456});
    if (word == QLatin1String("dress")) return emojiOf({0x1F457});
    if (oneOf(word, {"conditioner", "moisturizer", "lotion", "cream", "balm", "serum", "treatment",
                     "solution", "cleaner", "detergent"}))
        return emojiOf({0x1F9F4});
    if (oneOf(word, {"soap", "shampoo"})) return emojiOf({0x1F9F4});
    // Any word with this ending qualifies, but only beside a cleaning word. Otherwise the later
    // rules are tried.
    if ((word == QLatin1String("oil") || word.endsWith(QLatin1String("oil"))) && cleaning)
        return emojiOf({0x1F9F4});
    if (oneOf(word, {"sofa", "couch", "recliner"})) return emojiOf({0x1F6CB, 0xFE0F});
    if (oneOf(word, {"chair", "chairs", "table", "tables"})) return emojiOf({0x1FA91});
    if (word == QLatin1String("furniture")) return emojiOf({0x1F6CB, 0xFE0F});
    if (oneOf(word, {"car", "truck", "van", "vehicle"}))
        return cleaning ? emojiOf({0x2728}) : emojiOf({0x1F697});
    if (oneOf(word, {"seat", "seats", "interior"})) return emojiOf({0x1F4BA});
    // Asks for restoration words, not cleaning ones: "restored" nearby gives sparkles, while
    // "scrub" leaves the bubbles.
    if (oneOf(word, {"stain", "stains", "spot", "spots"}))
        return anyIn(context, restorationContextWords()) ? emojiOf({0x2728}) : emojiOf({0x1FAE7});
    if (oneOf(word, {"scratch", "scratches", "crack", "cracks"})) return emojiOf({0x1F62C});
    if (oneOf(word, {"residue", "buildup"})) return emojiOf({0x1FAE7});
    if (oneOf(word, {"dirt", "grime"})) return emojiOf({0x1F62C});
    return std::nullopt;
}

std::optional<QString> topicEmoji(const QString& word) {
    return lookup(topicTable(), word);
}

// Only the word itself is normalised here; context and previousWords are used as passed in. For
// example "Amazing!" becomes "amazing" and scores 10, or 11 when the previous word is "looks".
std::optional<EmojiReaction> lookupEmojiReaction(const QString& word, const QStringList& context,
                                                 const std::optional<QStringList>& previousWords) {
    const QString normalized = normalizeEmojiWord(word);
    // Counts graphemes, what a reader sees as one character, so "a", "i" and words that were pure
    // punctuation end here, before the phrase lookup.
    if (platform::TextTokenizer::graphemeCount(normalized) < 2) return std::nullopt;
    // Without a value the phrase lookup is switched off. An empty list leaves it on, but with no
    // earlier word to complete a phrase.
    if (previousWords) {
        if (auto phrase = lookupPhraseEmoji(normalized, *previousWords))
            return EmojiReaction{*phrase, 11.0};
    }
    // Must stay below the phrase lookup, or phrases ending in a stop word, such as "look at" or
    // "hold on", could never match.
    if (isEmojiStopWord(normalized)) return std::nullopt;
    // From here the scores fall with each step, so the first hit is also the best this word can
    // get. A new source belongs at the place that fits its score, or a weaker match would hide a
    // stronger one.
    if (auto e = reactionWordEmoji(normalized)) return EmojiReaction{*e, 10.0};
    if (auto e = slangEmoji(normalized)) return EmojiReaction{*e, 9.0};
    if (auto e = actionVerbEmoji(normalized)) return EmojiReaction{*e, 8.5};
    if (auto e = cleaningToolEmoji(normalized, context)) return EmojiReaction{*e, 8.0};
    if (auto e = objectEmoji(normalized, context)) return EmojiReaction{*e, 7.0};
    if (auto e = topicEmoji(normalized)) return EmojiReaction{*e, 6.0};
    return std::nullopt;
}

}  // namespace vantorel::captions
