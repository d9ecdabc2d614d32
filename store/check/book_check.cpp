#include "store/check/book_check.h"

#include "store/check/breach_list.h"
#include "store/protected_book.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <zxcvbn.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kAnswers = 3;
constexpr int kProgressEvery = 256;

RecordField answerField(int answer) {
    return static_cast<RecordField>(static_cast<int>(RecordField::Answer1) + 2 * (answer - 1));
}

// The words an estimate takes as known for a record: its user name and website whole, and their pieces of three
// characters or more ("jsmith" of "jsmith@example.com", "bank" of "bank.example"), which people build passwords of.
class KnownWords {
public:
    explicit KnownWords(const Record& record) {
        for (RecordField field : {RecordField::UserName, RecordField::Website}) {
            const QString& text = record[field];
            if (text.isEmpty())
                continue;
            m_words.append(text.toUtf8());
            qsizetype start = -1;
            for (qsizetype i = 0; i <= text.size(); ++i) {
                const bool letter = i < text.size() && text[i].isLetterOrNumber();
                if (letter && start < 0)
                    start = i;
                if (!letter && start >= 0) {
                    if (i - start >= 3 && i - start < text.size())
                        m_words.append(text.mid(start, i - start).toUtf8());
                    start = -1;
                }
            }
        }
        for (const QByteArray& word : m_words)
            m_pointers.push_back(word.constData());
        m_pointers.push_back(nullptr);
    }
    const char** list() { return m_pointers.data(); }

private:
    QList<QByteArray> m_words;
    std::vector<const char*> m_pointers;
};

struct Estimate {
    double bits = 0;
    bool wholeGuessable = false; // one match covers the whole text: a word, a known word, a date or a year
};

Estimate estimate(const QString& text, KnownWords& words) {
    QByteArray utf8 = text.toUtf8();
    ZxcMatch_t* info = nullptr;
    Estimate result;
    result.bits = ZxcvbnMatch(utf8.constData(), words.list(), &info);
    if (info && !info->Next && info->Begin == 0 && info->Length == utf8.size()) {
        switch (info->Type & ~MULTIPLE_MATCH) {
        case DICTIONARY_MATCH:
        case DICT_LEET_MATCH:
        case USER_MATCH:
        case USER_LEET_MATCH:
        case DATE_MATCH:
        case YEAR_MATCH:
            result.wholeGuessable = true;
            break;
        default:
            break;
        }
    }
    ZxcvbnFreeInfo(info);
    wipeBytes(utf8.data(), utf8.size());
    return result;
}

bool isMark(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// One security answer in its comparison form, and whose it is.
struct AnswerEntry {
    QString text;
    int record = 0; // index
    int answer = 0; // 1 to 3
};

// The findings of everyone in a group holding one text: each names the group's other records, the first
// MOST_NAMED_OTHERS of them, so that a group costs its size times that at most.
template <typename Entry, typename Make>
void reportGroup(const std::vector<Entry>& entries, std::size_t begin, std::size_t end, Make make) {
    QList<int> records; // the group's records, ascending, each once
    for (std::size_t i = begin; i < end; ++i)
        if (records.isEmpty() || records.last() != entries[i].record + 1)
            records.append(entries[i].record + 1);
    if (records.size() < 2)
        return;
    for (std::size_t i = begin; i < end; ++i) {
        const int own = entries[i].record + 1;
        QList<int> others;
        for (qsizetype k = 0; k < records.size() && others.size() < MOST_NAMED_OTHERS; ++k)
            if (records[k] != own)
                others.append(records[k]);
        make(entries[i], others, int(records.size()) - 1);
    }
}

} // namespace

QString comparableAnswer(const QString& answer) {
    QString folded = answer.toCaseFolded();
    QString decomposed = folded.normalized(QString::NormalizationForm_D);
    wipeText(folded);
    QString out;
    out.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t c = decomposed[i].unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1]);
        if (!QChar::isSpace(c) && !isMark(c)) {
            out.append(decomposed[i]);
            if (pair)
                out.append(decomposed[i + 1]);
        }
        if (pair)
            ++i;
    }
    wipeText(decomposed);
    return out;
}

CheckReport checkBook(const QList<Record>& records, const CheckOptions& options,
                      const std::function<bool(int)>& ignored,
                      const std::function<bool(int done, int total)>& progress) {
    CheckReport report;
    const int total = int(records.size());
    std::unique_ptr<BreachList> breachList;
    if (!options.breachListPath.isEmpty()) {
        breachList = std::make_unique<BreachList>(options.breachListPath);
        if (!breachList->isOpen()) {
            report.breachListError = breachList->error();
            breachList.reset();
        }
    }
    const auto add = [&](CheckFindingKind kind, int index) -> CheckFinding& {
        CheckFinding finding;
        finding.kind = kind;
        finding.record = index + 1;
        finding.website = records[index][RecordField::Website];
        report.findings.append(finding);
        return report.findings.last();
    };

    struct PasswordEntry {
        int record = 0; // index
    };
    std::vector<PasswordEntry> passwords;
    std::vector<AnswerEntry> answers;
    QList<int> codeBeside;
    int done = 0;
    for (; done < total; ++done) {
        if (progress && done > 0 && done % kProgressEvery == 0 && !progress(done, total)) {
            report.cancelled = true;
            break;
        }
        const Record& record = records[done];
        if (record.extras.ignoredInCheck || (ignored && ignored(done + 1))) {
            ++report.ignored;
            continue;
        }
        ++report.checked;
        KnownWords words(record);
        const QString& password = record[RecordField::Password];
        if (!password.isEmpty()) {
            passwords.push_back({done});
            const Estimate e = estimate(password, words);
            if (e.bits < WEAK_PASSWORD_BITS)
                add(e.bits < VERY_WEAK_PASSWORD_BITS ? CheckFindingKind::VeryWeakPassword
                                                     : CheckFindingKind::WeakPassword,
                    done)
                    .bits = e.bits;
            if (options.hasChangeTimes) {
                const qint64 changed = record.identity.changed[static_cast<std::size_t>(RecordField::Password)]
                                           ? record.identity.changed[static_cast<std::size_t>(RecordField::Password)]
                                           : record.identity.created;
                // A record not yet stored has no time at all: nothing to say of its age.
                if (changed > 0 && changed < options.now - OLD_PASSWORD_AGE_MS)
                    add(CheckFindingKind::OldPassword, done).changed = changed;
            }
            if (breachList) {
                QByteArray utf8 = password.toUtf8();
                QByteArray sha1 = QCryptographicHash::hash(utf8, QCryptographicHash::Sha1);
                wipeBytes(utf8.data(), utf8.size());
                const BreachList::Lookup lookup = breachList->find(sha1);
                wipeBytes(sha1.data(), sha1.size());
                if (!lookup.ok) {
                    report.breachListError =
                        QCoreApplication::translate("Store", "The breach list \"%1\" was searched no further: %2.")
                            .arg(options.breachListPath, breachList->error());
                    breachList.reset();
                } else if (lookup.count > 0) {
                    add(CheckFindingKind::BreachedPassword, done).breachCount = lookup.count;
                }
            }
            if (!record.extras.oneTimeCode.isEmpty())
                codeBeside.append(done + 1);
        }
        for (int a = 1; a <= kAnswers; ++a) {
            QString text = comparableAnswer(record[answerField(a)]);
            if (text.isEmpty())
                continue;
            const Estimate e = estimate(text, words);
            if (e.wholeGuessable || e.bits < GUESSABLE_ANSWER_BITS) {
                CheckFinding& finding = add(CheckFindingKind::GuessableAnswer, done);
                finding.bits = e.bits;
                finding.answer = a;
            }
            answers.push_back({std::move(text), done, a});
        }
    }
    if (progress && !report.cancelled)
        progress(total, total);

    // Reuse: equal texts side by side, in record order within each.
    std::stable_sort(passwords.begin(), passwords.end(), [&](const PasswordEntry& a, const PasswordEntry& b) {
        return records[a.record][RecordField::Password] < records[b.record][RecordField::Password];
    });
    for (std::size_t begin = 0; begin < passwords.size();) {
        const QString& text = records[passwords[begin].record][RecordField::Password];
        std::size_t end = begin + 1;
        while (end < passwords.size() && records[passwords[end].record][RecordField::Password] == text)
            ++end;
        reportGroup(passwords, begin, end, [&](const PasswordEntry& entry, const QList<int>& others, int count) {
            CheckFinding& finding = add(CheckFindingKind::ReusedPassword, entry.record);
            finding.others = others;
            finding.otherCount = count;
        });
        begin = end;
    }
    std::stable_sort(answers.begin(), answers.end(),
                     [](const AnswerEntry& a, const AnswerEntry& b) { return a.text < b.text; });
    for (std::size_t begin = 0; begin < answers.size();) {
        std::size_t end = begin + 1;
        while (end < answers.size() && answers[end].text == answers[begin].text)
            ++end;
        reportGroup(answers, begin, end, [&](const AnswerEntry& entry, const QList<int>& others, int count) {
            CheckFinding& finding = add(CheckFindingKind::ReusedAnswer, entry.record);
            finding.answer = entry.answer;
            finding.others = others;
            finding.otherCount = count;
        });
        begin = end;
    }
    for (AnswerEntry& entry : answers)
        wipeText(entry.text);

    if (!codeBeside.isEmpty()) {
        CheckFinding note;
        note.kind = CheckFindingKind::OneTimeCodeBeside;
        note.record = 0;
        note.records = codeBeside;
        report.findings.append(note);
    }
    std::stable_sort(report.findings.begin(), report.findings.end(), [](const CheckFinding& a, const CheckFinding& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.record != b.record)
            return a.record < b.record;
        return a.answer < b.answer;
    });
    return report;
}
