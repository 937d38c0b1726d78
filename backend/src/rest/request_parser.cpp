/*
 * Parses the query pairs and headers of a table request into a TableRequest, without looking at
 * the schema; names are taken as written. parseTableRequest sorts the query keys by embed path and
 * hands the values to parseSelect, parseFilter, parseLogicTree and parseOrder. Nested text is
 * handled by recursion: parseSelect and parseSelectItem call each other for embeds, as do
 * parseLogicTree and parseLogicItem for groups. Both rely on splitTopLevel, which cuts lists only
 * at commas outside parentheses and quotes. Malformed text leaves as a thrown ApiError, while
 * unknown preferences and unreadable Range headers are ignored.
 */
#include "rest/request_parser.h"

#include "http/api_error.h"

#include <QRegularExpression>
#include <QSet>

namespace backend::rest {

namespace {

// what names the part of the request that failed and text is the input quoted back. The message
// carries its own double quotes, and missing details become JSON null.
ApiError parseError(const QString& what, const QString& text, const QString& details = {})
{
    return ApiError::badRequest(QStringLiteral("PGRST100"),
                                QStringLiteral("\"failed to parse %1 (%2)\"").arg(what, text),
                                details.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(details));
}

// Splits at separators that stand outside parentheses and double quotes.
QStringList splitTopLevel(const QString& text, QChar separator, bool* balanced = nullptr)
{
    // The parts keep their quotes and backslashes, so nested lists can be split again and unquote
    // can do its work later. Splitting "a,b(c,d)" gives "a" and "b(c,d)". Empty text gives one
    // empty part, not an empty list.
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            current += c;
            // An escaped character is copied together with its backslash, so that \" does not end
            // the quoted stretch.
            if (c == QLatin1Char('\\') && i + 1 < text.size()) {
                current += text[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            }
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = true;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == separator && depth == 0) {
            parts.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    parts.append(current);
    // Without the pointer a caller gets the parts but no sign of an open quote or parenthesis.
    if (balanced)
        *balanced = depth == 0 && !quoted;
    return parts;
}

// "a\"b" -> a"b; text without quotes stays as it is.
QString unquote(const QString& text)
{
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
        return text;
    QString out;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        // The bound keeps the closing quote out of reach: a backslash right before it has nothing
        // to escape and is copied as it is.
        if (text[i] == QLatin1Char('\\') && i + 2 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// One leading character and up to 62 more make 63, the usual length limit of a PostgreSQL name.
// Dots are excluded, which matters because an embed's alias becomes a step in the dotted option
// paths.
const QRegularExpression& aliasPattern()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re;
}

// parseSelectItem trims and lowercases a cast before looking it up, so entries here must be
// lowercase. A cast outside the list is refused.
const QSet<QString>& allowedCasts()
{
    static const QSet<QString> casts{"text", "int", "integer", "int4", "bigint", "int8", "smallint", "numeric",
                                     "float", "float8", "real", "double precision", "boolean", "bool", "json",
                                     "jsonb", "date", "timestamptz", "timestamp", "uuid", "varchar"};
    return casts;
}

// The text searches are kept out of this set because parseFilter handles them first, on a branch
// of their own.
const QSet<QString>& filterOperators()
{
    static const QSet<QString> ops{"eq", "neq", "gt", "gte", "lt", "lte", "like", "ilike", "match", "imatch",
                                   "in", "is", "isdistinct", "cs", "cd", "ov"};
    return ops;
}

// The text searches, which may name their configuration: fts(turkish).
const QSet<QString>& textSearchOperators()
{
    static const QSet<QString> ops{"fts", "plfts", "phfts", "wfts"};
    return ops;
}

// "data->a->>b" -> column "data", path [a (JSON), b (text)]; a name without
// arrows is the column itself.
void splitJsonPath(const QString& text, const QString& what, const QString& whole, QString* column, JsonPath* path)
{
    // For "data->a->>b" the first arrow is at 4. The loop reads "a" from 6 up to the next arrow at
    // 7, then sees the extra '>' at 9 and reads "b" from 10 as text. Without an arrow the loop
    // does not run and the path stays empty.
    const qsizetype first = text.indexOf(QLatin1String("->"));
    *column = (first < 0 ? text : text.left(first)).trimmed();
    path->clear();
    qsizetype at = first;
    while (at >= 0) {
        JsonStep step;
        at += 2;
        if (at < text.size() && text[at] == QLatin1Char('>')) {
            step.asText = true;
            ++at;
        }
        const qsizetype next = text.indexOf(QLatin1String("->"), at);
        step.key = (next < 0 ? text.mid(at) : text.mid(at, next - at)).trimmed();
        // An empty key, as in "data->" or "data->->b", is refused here. An empty column name is
        // not; select and filter parsing test for that themselves.
        if (step.key.isEmpty())
            throw parseError(what, whole, QStringLiteral("empty JSON path key"));
        path->append(step);
        at = next;
    }
}

// Position of the ':' that separates an alias from the rest ("::" is a cast).
qsizetype aliasColon(const QString& text)
{
    // In "total:amount::text" the colon at 5 stands alone and is returned. In "amount::text" the
    // pair is stepped over and the result is -1.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char(':'))
            continue;
        const bool doubleNext = i + 1 < text.size() && text[i + 1] == QLatin1Char(':');
        const bool doublePrev = i > 0 && text[i - 1] == QLatin1Char(':');
        if (!doubleNext && !doublePrev)
            return i;
        if (doubleNext)
            ++i;
    }
    return -1;
}

// Reads one item in a fixed order: star, alias, then either count() or an embed when there is a
// parenthesis, and otherwise a cast and a JSON path. whole is the full select text and serves only
// the error messages.
SelectItem parseSelectItem(const QString& raw, const QString& whole)
{
    const QString item = raw.trimmed();
    if (item.isEmpty())
        throw parseError(QStringLiteral("select"), whole, QStringLiteral("empty select item"));
    SelectItem out;
    if (item == QLatin1String("*")) {
        out.kind = SelectItem::Kind::Star;
        return out;
    }
    // Only the text before the first parenthesis is searched for an alias, so colons that belong
    // to nested items are not mistaken for one of this item.
    const qsizetype paren = item.indexOf(QLatin1Char('('));
    QString head = paren >= 0 ? item.left(paren) : item;
    const qsizetype colon = aliasColon(head);
    if (colon >= 0) {
        out.alias = head.left(colon).trimmed();
        head = head.mid(colon + 1).trimmed();
        if (!aliasPattern().match(out.alias).hasMatch())
            throw parseError(QStringLiteral("select"), whole, QStringLiteral("bad alias: %1").arg(out.alias));
    }
    if (paren >= 0) {
        if (!item.endsWith(QLatin1Char(')')))
            throw parseError(QStringLiteral("select"), whole, QStringLiteral("unbalanced parentheses"));
        // Drops the opening and the closing parenthesis: for "customers(id,name)" the parenthesis
        // is at 9 and the size is 18, which leaves the 7 characters "id,name".
        const QString inner = item.mid(paren + 1, item.size() - paren - 2);
        // Only empty parentheses mean the row count; count(id) is read as an embed of a relation
        // called count.
        if (head == QLatin1String("count") && inner.trimmed().isEmpty()) {
            out.kind = SelectItem::Kind::Count;
            out.name = QStringLiteral("count");
            return out;
        }
        out.kind = SelectItem::Kind::Embed;
        const QStringList parts = head.split(QLatin1Char('!'));
        out.name = parts.value(0).trimmed();
        // "inner" and "left" are reserved words here. The first other word becomes the hint, as in
        // customers!some_key!inner, and a second one or an empty one is an error.
        for (int i = 1; i < parts.size(); ++i) {
            const QString flag = parts[i].trimmed();
            if (flag == QLatin1String("inner"))
                out.inner = true;
            else if (flag == QLatin1String("left"))
                out.inner = false;
            else if (!flag.isEmpty() && out.hint.isEmpty())
                out.hint = flag;
            else
                throw parseError(QStringLiteral("select"), whole, QStringLiteral("bad embed: %1").arg(head));
        }
        if (out.name.isEmpty())
            throw parseError(QStringLiteral("select"), whole, QStringLiteral("embed without a name"));
        out.children = inner.trimmed().isEmpty() ? QList<SelectItem>{} : parseSelect(inner);
        // customers() means all columns, the same as customers(*).
        if (out.children.isEmpty()) {
            SelectItem star;
            star.kind = SelectItem::Kind::Star;
            out.children.append(star);
        }
        return out;
    }
    // The cast has to come off before the JSON path is split, or "data->>a::int" would end up with
    // the key "a::int".
    const qsizetype cast = head.indexOf(QStringLiteral("::"));
    if (cast >= 0) {
        out.cast = head.mid(cast + 2).trimmed().toLower();
        head = head.left(cast).trimmed();
        if (!allowedCasts().contains(out.cast))
            throw parseError(QStringLiteral("select"), whole, QStringLiteral("unsupported cast: %1").arg(out.cast));
    }
    splitJsonPath(head.trimmed(), QStringLiteral("select"), whole, &out.name, &out.path);
    // Quoted column names are not supported in a select, so a leftover quote is an error and not
    // part of the name.
    if (out.name.isEmpty() || out.name.contains(QLatin1Char('"')))
        throw parseError(QStringLiteral("select"), whole, QStringLiteral("bad column: %1").arg(out.name));
    out.kind = SelectItem::Kind::Column;
    return out;
}

// Parses one member of a logic tree, which is either a nested group or a leaf such as "a.eq.1".
Condition parseLogicItem(const QString& raw, const QString& whole)
{
    QString item = raw.trimmed();
    bool negate = false;
    // Only a group takes "not." in front. For a leaf it follows the column, as in "a.not.eq.1",
    // and parseFilter reads it there.
    if (item.startsWith(QLatin1String("not.")) &&
        (item.mid(4).startsWith(QLatin1String("and(")) || item.mid(4).startsWith(QLatin1String("or(")))) {
        negate = true;
        item = item.mid(4);
    }
    for (const QString& group : {QStringLiteral("and"), QStringLiteral("or")}) {
        if (item.startsWith(group + QLatin1Char('('))) {
            Condition c;
            c.kind = group == QLatin1String("and") ? Condition::Kind::And : Condition::Kind::Or;
            c.negate = negate;
            // The text passed on starts at the parenthesis, as parseLogicTree demands:
            // "or(a.eq.1,b.eq.2)" is handed over as "(a.eq.1,b.eq.2)".
            c.children = parseLogicTree(item.mid(group.size()));
            return c;
        }
    }
    // The column ends at the first dot, so a leaf cannot reach into an embed by a dotted path. A
    // missing or leading dot leaves no column and is refused.
    const qsizetype dot = item.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        throw parseError(QStringLiteral("logic tree"), whole);
    Condition leaf = parseFilter(item.left(dot), item.mid(dot + 1));
    // Inside a tree, quotes protect commas and parentheses, as in name.eq."a,b", and must come off
    // the value. The items of "in" were unquoted one by one in parseFilter.
    if (leaf.op != QLatin1String("in"))
        leaf.value = unquote(leaf.value);
    return leaf;
}

} // namespace

// Empty text is an error, because splitTopLevel hands back one empty item; callers that want all
// columns have to leave the select out.
QList<SelectItem> parseSelect(const QString& text)
{
    bool balanced = true;
    const QStringList parts = splitTopLevel(text, QLatin1Char(','), &balanced);
    if (!balanced)
        throw parseError(QStringLiteral("select"), text, QStringLiteral("unbalanced parentheses or quotes"));
    QList<SelectItem> items;
    for (const QString& part : parts)
        items.append(parseSelectItem(part, text));
    return items;
}

// text is what follows the column: an optional "not.", the operator, a dot and the value. Quotes
// around a plain value are kept, since a filter in its own query pair needs none; parseLogicItem
// removes them for its leaves.
Condition parseFilter(const QString& column, const QString& text)
{
    Condition c;
    splitJsonPath(column.trimmed(), QStringLiteral("filter"), text, &c.column, &c.path);
    QString rest = text;
    if (rest.startsWith(QLatin1String("not."))) {
        c.negate = true;
        rest = rest.mid(4);
    }
    // Only the first dot separates, so the value may hold more: "eq.1.5" gives the operator eq and
    // the value 1.5.
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot <= 0)
        throw parseError(QStringLiteral("filter"), text);
    c.op = rest.left(dot);
    const QString value = rest.mid(dot + 1);
    // Parentheses are taken off only after a text search name. Something like "eq(x)" keeps them
    // and fails below as an unknown operator.
    if (const qsizetype paren = c.op.indexOf(QLatin1Char('(')); paren > 0 && c.op.endsWith(QLatin1Char(')')) &&
                                                                 textSearchOperators().contains(c.op.left(paren))) {
        c.config = c.op.mid(paren + 1, c.op.size() - paren - 2).trimmed();
        c.op = c.op.left(paren);
        // Since fts() is refused, an empty config in a Condition can only mean that none was
        // named.
        if (c.config.isEmpty())
            throw parseError(QStringLiteral("filter"), text, QStringLiteral("empty text search configuration"));
    }
    if (textSearchOperators().contains(c.op)) {
        if (c.column.isEmpty())
            throw parseError(QStringLiteral("filter"), text, QStringLiteral("missing column"));
        c.value = value;
        return c;
    }
    if (!filterOperators().contains(c.op))
        throw parseError(QStringLiteral("filter"), text, QStringLiteral("unknown operator: %1").arg(c.op));
    if (c.column.isEmpty())
        throw parseError(QStringLiteral("filter"), text, QStringLiteral("missing column"));
    if (c.op == QLatin1String("in")) {
        if (!value.startsWith(QLatin1Char('(')) || !value.endsWith(QLatin1Char(')')))
            throw parseError(QStringLiteral("filter"), text, QStringLiteral("in needs a list: in.(a,b)"));
        const QString inner = value.mid(1, value.size() - 2);
        bool balanced = true;
        // in.() must give an empty list, but splitting empty text would give one empty item, hence
        // the separate case.
        const QStringList items = inner.isEmpty() ? QStringList{} : splitTopLevel(inner, QLatin1Char(','), &balanced);
        if (!balanced)
            throw parseError(QStringLiteral("filter"), text, QStringLiteral("unbalanced quotes"));
        // Trimming comes before unquoting, so blanks around an item go while blanks inside its
        // quotes stay.
        for (const QString& item : items)
            c.values.append(unquote(item.trimmed()));
        return c;
    }
    if (c.op == QLatin1String("is")) {
        // The keyword is accepted in any case and stored in lowercase, so later code has four
        // spellings to deal with.
        const QString v = value.toLower();
        if (v != QLatin1String("null") && v != QLatin1String("true") && v != QLatin1String("false") &&
            v != QLatin1String("unknown"))
            throw parseError(QStringLiteral("filter"), text, QStringLiteral("is takes null, true, false or unknown"));
        c.value = v;
        return c;
    }
    c.value = value;
    // '*' stands in for '%', which would need escaping in a URL: like.*foo* becomes %foo%. The
    // regular expression operators are left alone, as '*' has its own meaning there.
    if (c.op == QLatin1String("like") || c.op == QLatin1String("ilike"))
        c.value.replace(QLatin1Char('*'), QLatin1Char('%'));
    return c;
}

// "(a.eq.1,or(b.eq.2,c.eq.3))" gives two conditions, a leaf and an Or group with two leaves.
// Whether the list itself means and or or is decided by the caller, which puts it in a group. An
// empty list "()" fails on its empty member.
QList<Condition> parseLogicTree(const QString& text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('(')) || !t.endsWith(QLatin1Char(')')))
        throw parseError(QStringLiteral("logic tree"), text, QStringLiteral("expected (a.eq.1,b.eq.2)"));
    bool balanced = true;
    const QStringList parts = splitTopLevel(t.mid(1, t.size() - 2), QLatin1Char(','), &balanced);
    if (!balanced)
        throw parseError(QStringLiteral("logic tree"), text, QStringLiteral("unbalanced parentheses or quotes"));
    QList<Condition> out;
    for (const QString& part : parts)
        out.append(parseLogicItem(part, text));
    return out;
}

QList<OrderTerm> parseOrder(const QString& text)
{
    QList<OrderTerm> out;
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString term = raw.trimmed();
        // Terms are split at plain commas, without regard to quotes or parentheses, so a term with
        // a parenthesis is refused.
        if (term.isEmpty() || term.contains(QLatin1Char('(')))
            throw parseError(QStringLiteral("order"), text);
        const QStringList parts = term.split(QLatin1Char('.'));
        OrderTerm o;
        splitJsonPath(parts[0], QStringLiteral("order"), text, &o.column, &o.path);
        // Modifiers may come in any order and a later one overrides an earlier one. nullsFirst
        // stays unset unless it is named, which keeps "not said" apart from "nulls last".
        for (int i = 1; i < parts.size(); ++i) {
            const QString p = parts[i];
            if (p == QLatin1String("asc"))
                o.descending = false;
            else if (p == QLatin1String("desc"))
                o.descending = true;
            else if (p == QLatin1String("nullsfirst"))
                o.nullsFirst = true;
            else if (p == QLatin1String("nullslast"))
                o.nullsFirst = false;
            else
                throw parseError(QStringLiteral("order"), text);
        }
        out.append(o);
    }
    return out;
}

namespace {
// Negative numbers, empty text and values beyond 64 bits all end in the same parse error.
qint64 parseCount(const QString& what, const QString& text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok || n < 0)
        throw parseError(what, text);
    return n;
}

// Tokens must match exactly, and those not listed are skipped without an error. When a preference
// is repeated, the last one holds.
void applyPreferences(const QByteArray& header, Preferences* prefer)
{
    for (const QByteArray& raw : header.split(',')) {
        const QByteArray token = raw.trimmed();
        if (token == "return=representation") {
            prefer->returning = Preferences::Return::Representation;
            prefer->returnGiven = true;
        } else if (token == "return=minimal") {
            // Minimal is the default already; returnGiven is what tells an explicit request for it
            // from silence.
            prefer->returning = Preferences::Return::Minimal;
            prefer->returnGiven = true;
        } else if (token == "return=headers-only") {
            prefer->returning = Preferences::Return::HeadersOnly;
            prefer->returnGiven = true;
        } else if (token == "count=exact" || token == "count=planned" || token == "count=estimated") {
            prefer->countExact = true;
        } else if (token == "resolution=merge-duplicates") {
            prefer->resolution = Preferences::Resolution::MergeDuplicates;
        } else if (token == "resolution=ignore-duplicates") {
            prefer->resolution = Preferences::Resolution::IgnoreDuplicates;
        } else if (token == "missing=default") {
            prefer->missingDefault = true;
        }
    }
}

bool isLogicKey(const QString& key) { return key == QLatin1String("or") || key == QLatin1String("and"); }
} // namespace

// Repeated filters add up, while a repeated select, order, limit or offset replaces the one
// before.
TableRequest parseTableRequest(const QString& table, const HttpRequest& request)
{
    TableRequest out;
    out.table = table;
    // The root level gets its entry up front, so it exists even for a request without any options.
    out.options.insert(QString(), NodeOptions{});
    bool selectGiven = false;

    for (const auto& [key, value] : request.query) {
        if (key == QLatin1String("select")) {
            out.select = parseSelect(value);
            selectGiven = true;
        } else if (key == QLatin1String("on_conflict")) {
            for (const QString& c : value.split(QLatin1Char(',')))
                out.onConflict.append(c.trimmed());
        } else if (key == QLatin1String("columns")) {
            for (const QString& c : value.split(QLatin1Char(',')))
                out.columns.append(unquote(c.trimmed()));
        } else if (key == QLatin1String("apikey")) {
            continue;
        } else {
            // "a.b.col" belongs to the embed a.b; a trailing option name applies to that level
            QString path;
            QString last = key;
            bool negatedLogic = false;
            // A negated group at the root has its "not." at the start of the key, so it is
            // recognised before the key is split at its last dot.
            if (key.startsWith(QLatin1String("not.")) && isLogicKey(key.mid(4))) {
                negatedLogic = true;
                last = key.mid(4);
            } else {
                const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
                if (dot >= 0) {
                    path = key.left(dot);
                    last = key.mid(dot + 1);
                    // For "a.b.not.or" the split gives the path "a.b.not" and the name "or";
                    // cutting four characters leaves the embed path "a.b".
                    if (path.endsWith(QLatin1String(".not")) && isLogicKey(last)) {
                        negatedLogic = true;
                        path.chop(4);
                    } else if (path == QLatin1String("not") && isLogicKey(last)) {
                        negatedLogic = true;
                        path.clear();
                    }
                }
            }
            // Creates the level when it is new, even for a path that no embed has; planRead
            // rejects those later. The reference stays valid because nothing below inserts into
            // the hash before the next pair.
            NodeOptions& options = out.options[path];
            // These names win over columns: a column called limit cannot be filtered by its own
            // key, but it can inside a tree, as in and=(limit.eq.5).
            if (last == QLatin1String("order")) {
                options.order = parseOrder(value);
            } else if (last == QLatin1String("limit")) {
                options.limit = parseCount(QStringLiteral("limit"), value);
            } else if (last == QLatin1String("offset")) {
                options.offset = parseCount(QStringLiteral("offset"), value);
            } else if (isLogicKey(last)) {
                Condition group;
                group.kind = last == QLatin1String("or") ? Condition::Kind::Or : Condition::Kind::And;
                group.negate = negatedLogic;
                group.children = parseLogicTree(value);
                options.filters.append(group);
            } else {
                options.filters.append(parseFilter(last, value));
            }
        }
    }
    if (!selectGiven) {
        SelectItem star;
        star.kind = SelectItem::Kind::Star;
        out.select.append(star);
    }

    applyPreferences(request.header("prefer"), &out.prefer);
    const QByteArray accept = request.header("accept");
    // query plans and GeoJSON are switched off, as on the hosted interface by default
    if (accept.contains("application/vnd.pgrst.plan") || accept.contains("application/geo+json"))
        throw ApiError(406, QStringLiteral("PGRST107"),
                       QStringLiteral("None of these media types are available: %1").arg(QString::fromUtf8(accept)));
    if (accept.contains("application/vnd.pgrst.object+json")) {
        // Asks for the one object in place of a list.
        out.singleObject = true;
    } else if (accept.trimmed().startsWith("text/csv")) {
        // CSV is chosen only when it stands first in the header.
        out.csv = true;
    } else if (!accept.isEmpty() && !accept.contains("json") && !accept.contains("*/*")) {
        throw ApiError(406, QStringLiteral("PGRST107"),
                       QStringLiteral("None of these media types are available: %1").arg(QString::fromUtf8(accept)));
    }

    // Range: 0-9 (items) when no limit/offset was given
    const QByteArray range = request.header("range");
    // Taken only after the loop, because inserting into a QHash can move its entries and
    // invalidate older references.
    NodeOptions& root = out.options[QString()];
    // A limit or offset in the query makes the header count for nothing, even if only one of the
    // two was given.
    if (!range.isEmpty() && !root.limit && !root.offset) {
        static const QRegularExpression re(QStringLiteral("^\\s*(?:items=)?(\\d+)-(\\d*)\\s*$"));
        const auto m = re.match(QString::fromLatin1(range));
        // Both ends are inclusive: 0-9 gives offset 0 and limit 10. An open range such as 5- sets
        // the offset alone, and a header that does not match is ignored.
        if (m.hasMatch()) {
            const qint64 from = m.captured(1).toLongLong();
            root.offset = from;
            if (!m.captured(2).isEmpty()) {
                const qint64 to = m.captured(2).toLongLong();
                if (to < from)
                    throw ApiError(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"));
                root.limit = to - from + 1;
            }
        }
    }
    return out;
}

} // namespace backend::rest
