/*
 * Keeps one process-wide set of globals, resets it, and reads members by a name that arrives as
 * text. lookup trims and lower-cases the name, parses d_lav itself because it needs an index, and
 * passes other names to a hash of small reader functions. The readers take the instance as an
 * argument, so one table serves any Globals object and gives the value it holds at the call.
 */
#include "core/globals.h"

#include <QDir>
#include <QHash>
#include <functional>

namespace core {

using text::Value;

void Globals::azzeraCrc()
{
    crc0 = 0;
    crc1 = text::Decimal(0);
    crc2 = QDate();
    crc3 = 0;
    crc4 = 0;
}

namespace {

using Lettore = std::function<Value(const Globals &)>;

// The member name itself becomes the key, and lookup lower-cases what it is given, so a member
// listed here needs a name without capitals.
#define G(name) {QStringLiteral(#name), [](const Globals &g) { return Value(g.name); }}

const QHash<QString, Lettore> &lettori()
{
    static const QHash<QString, Lettore> table = {
        G(tipoprg), G(lavoro), G(clcrt), G(xmil), G(abilitafrm),
        G(daticlieana), G(datidomicilio), G(datibenef),
        G(deb1cod), G(debnome), G(debcf), G(debind), G(debcitta), G(debcap), G(debprov), G(par_iva),
        G(av1), G(avcf1), G(av2), G(avcf2), G(compav1), G(compav2), G(compfi1), G(compfi2),
        G(dom1cod), G(dom1banca), G(dom1abi), G(dom1cab), G(dom1citta), G(dom1cap), G(dom1prov), G(dom1paese),
        G(ben1cod), G(bennome),
        G(crc0), G(crc1), G(crc2), G(crc3), G(crc4),
        G(symbolcif), G(menuselect),
        G(dstbenef), G(dstdebit), G(dstcodcamb), G(benef), G(debit), G(codcamb), G(codfisc),
        G(forminuso), G(formuso), G(recsta),
    };
    return table;
}

#undef G

} // namespace

std::optional<Value> Globals::lookup(const QString &nameIn) const
{
    const QString name = nameIn.trimmed().toLower();
    if (name.startsWith(QLatin1String("d_lav"))) {
        // "D_LAV( 3 )" leaves "( 3 )" here, then the number 3, and reads d_lav[2].
        QString rest = name.mid(5).trimmed();
        if ((rest.startsWith(QLatin1Char('(')) && rest.endsWith(QLatin1Char(')')))
            || (rest.startsWith(QLatin1Char('[')) && rest.endsWith(QLatin1Char(']')))) {
            bool ok = false;
            const int k = rest.mid(1, rest.size() - 2).trimmed().toInt(&ok);
            if (ok && k >= 1 && k <= kDLav)
                return Value(d_lav[k - 1]);
        }
        return std::nullopt;
    }
    const auto it = lettori().constFind(name);
    if (it == lettori().constEnd())
        return std::nullopt;
    return (*it)(*this);
}

QString Globals::cartellaProgramma() const
{
    if (!lavoro.isEmpty())
        return QDir(QDir::fromNativeSeparators(lavoro)).absolutePath();
    return QDir::currentPath();
}

Globals &globals()
{
    static Globals g;
    return g;
}

void azzeraGlobali()
{
    // Assigns into the existing object, so references obtained earlier from globals() stay valid
    // and see the defaults.
    globals() = Globals();
}

} // namespace core
