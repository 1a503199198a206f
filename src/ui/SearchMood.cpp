/*
 * Picks the waiting phrase by index and changes it on a repeating timer. restart is the only way
 * in: it stops the timer and, when loading, draws a first index and starts a full wait, after
 * which each timeout calls advance. Both hand the index to setIndex, which signals real changes
 * only. The index outlives the rotation, so phrase() has an answer at any time, even before the
 * first search, when it is 0.
 */
#include "ui/SearchMood.h"

#include <QRandomGenerator>

// The default source draws from the system generator, which needs no seed. bounded leaves out its
// upper bound, so a draw with the number of phrases as bound is a valid index as it stands.
SearchMood::SearchMood(QObject* parent)
    : QObject(parent)
    , m_random([](int bound) { return int(QRandomGenerator::system()->bounded(bound)); })
{
    // The default coarse timer may be off by 5%, which is 90 ms on a wait of 1800 ms; a precise
    // one keeps to about a millisecond.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(defaultInterval);
    // The timer is not started here, so nothing rotates until restart(true).
    connect(&m_timer, &QTimer::timeout, this, &SearchMood::advance);
}

const QStringList& SearchMood::phrases()
{
    // Built on the first call and kept until the program ends, so a reference to it can be
    // returned. Phrases may be added, removed or reordered freely, since the draws take their
    // bound from the size of the list. At least one must remain: phrase() reads position 0 from
    // the start, and advance divides by the count.
    static const QStringList texts{
        QStringLiteral("Проверяю полки поставщиков"),
        QStringLiteral("Ищу, где спряталась деталь"),
        QStringLiteral("Сверяю цены и сроки"),
        QStringLiteral("Собираю предложения в одном месте"),
        QStringLiteral("Проверяю варианты и аналоги"),
        QStringLiteral("Навожу порядок в предложениях"),
        QStringLiteral("Ищу полезное среди тысяч строк"),
        QStringLiteral("Сравниваю предложения поставщиков"),
        QStringLiteral("Проверяю, кто привезёт быстрее"),
        QStringLiteral("Считаю деньги, дни и варианты"),
        QStringLiteral("Артикул принял. Начинаю раскопки"),
        QStringLiteral("Уже отправил запросы поставщикам"),
        QStringLiteral("Собираю запчасти в стройную таблицу"),
        QStringLiteral("Ищу вариант без лишней суеты"),
        QStringLiteral("Проверяю склады и предложения"),
        QStringLiteral("Отделяю полезное от информационного шума"),
        QStringLiteral("Смотрю, что есть прямо сейчас"),
        QStringLiteral("Свожу ответы поставщиков вместе"),
        QStringLiteral("Смотрю на цену, а на срок — особенно"),
        QStringLiteral("Проверяю маршрут детали до вас"),
        QStringLiteral("Ищу хорошие новости по артикулу"),
        QStringLiteral("Скоро подготовлю таблицу"),
        QStringLiteral("Собираю ответы без беготни по сайтам"),
        QStringLiteral("Сравниваю то, что удалось найти"),
        QStringLiteral("Проверяю предложения внимательнее"),
        QStringLiteral("Ищу деталь, а не приключения"),
        QStringLiteral("Жду ещё немножко — поставщики отвечают"),
        QStringLiteral("Свожу найденное к понятному результату"),
        QStringLiteral("Временно отменяю рабочую рутину"),
        QStringLiteral("Я Korvala — занимаюсь поиском"),
        QStringLiteral("Отправил запрос — собираю отклики"),
        QStringLiteral("Проверяю, какие варианты доступны"),
        QStringLiteral("Сопоставляю найденные артикулы"),
        QStringLiteral("Выбираю лучшие цены без лишнего шума"),
        QStringLiteral("Смотрю на картину целиком"),
        QStringLiteral("Сравниваю сроки по каждому предложению"),
        QStringLiteral("Расставляю предложения по местам"),
        QStringLiteral("Проверяю, что предлагают склады"),
        QStringLiteral("Готовлю свежую подборку ответов"),
        QStringLiteral("Объединяю ответы в общую таблицу"),
        QStringLiteral("Ищу совпадения по артикулу"),
        QStringLiteral("Уточняю доступные кроссы"),
        QStringLiteral("Свожу остатки и стоимость"),
        QStringLiteral("Сверяю предложения по производителям"),
        QStringLiteral("Формирую список лучших вариантов"),
        QStringLiteral("Шуршу в каталогах поставщиков"),
        QStringLiteral("Проверяю актуальность найденного"),
        QStringLiteral("Нахожу место каждой строке"),
        QStringLiteral("Привожу результаты к единому виду"),
        QStringLiteral("Собираю данные, наполняю таблицу"),
        QStringLiteral("Сверяю сроки без спешки"),
        QStringLiteral("Ищу варианты по описанию"),
        QStringLiteral("Исследую предложения шустро"),
        QStringLiteral("Смотрю складские остатки"),
        QStringLiteral("Собираю сведения о наличии"),
        QStringLiteral("Проверяю ценовые предложения"),
        QStringLiteral("Ищу варианты с быстрой доставкой"),
        QStringLiteral("Разбираюсь в многообразии предложений"),
        QStringLiteral("Проверяю ответы один за другим"),
        QStringLiteral("Составляю маршрут от запроса к результату"),
        QStringLiteral("Сопоставляю предложения разных складов"),
        QStringLiteral("Отбираю данные для удобного сравнения"),
        QStringLiteral("Раскладываю находки по полочкам"),
        QStringLiteral("Артикул в работе — продолжаю поиск"),
        QStringLiteral("Ищу лучшее среди вариантов"),
        QStringLiteral("Проверяю доступные аналоги"),
        QStringLiteral("Горячие предложения ставлю первыми"),
        QStringLiteral("Сравниваю условия поставщиков"),
        QStringLiteral("Сверяю предложения по срокам"),
        QStringLiteral("Уточняю, что нашлось по запросу"),
        QStringLiteral("Готовлю результаты в таблицу"),
        QStringLiteral("Выстраиваю предложения по запросу"),
        QStringLiteral("Обрабатываю ответы поставщиков"),
        QStringLiteral("Проверяю карточки найденных деталей"),
        QStringLiteral("Ищу баланс цены и ожидания"),
        QStringLiteral("Собираю сведения в одном окне"),
        QStringLiteral("Делаю сравнение нагляднее"),
        QStringLiteral("Сортирую информацию по смыслу"),
        QStringLiteral("Внимательно смотрю на ассортимент"),
        QStringLiteral("Считаю дни до возможной доставки"),
        QStringLiteral("Сопоставляю цены с наличием"),
        QStringLiteral("Сверяю варианты без догадок"),
        QStringLiteral("Свожу данные из разных источников"),
        QStringLiteral("Готовлю удобный обзор предложений"),
        QStringLiteral("Смотрю, что нашлось"),
        QStringLiteral("Ищу точные совпадения"),
        QStringLiteral("Держу курс на нужный артикул"),
        QStringLiteral("Проверяю предложения по очереди"),
        QStringLiteral("Встречаю свежие строки таблицы"),
        QStringLiteral("Собираю доступные варианты"),
        QStringLiteral("Проверяю сведения о деталях"),
        QStringLiteral("Расставляю акценты на важном"),
        QStringLiteral("Проверяю сведения от поставщиков"),
        QStringLiteral("Собираю несколько ответов в одну таблицу"),
        QStringLiteral("Формирую общую картину результатов"),
        QStringLiteral("Уточняю состав найденных предложений"),
        QStringLiteral("Свожу характеристики и сроки"),
        QStringLiteral("Оставляю место удачным находкам"),
        QStringLiteral("Иду от артикула к выбору"),
        QStringLiteral("Формирую таблицу"),
    };
    return texts;
}

void SearchMood::restart(bool loading)
{
    // Stopped in either case: a call with true during a rotation begins afresh instead of
    // inheriting the rest of the old wait, and a call with false leaves the last phrase in place.
    m_timer.stop();
    if (!loading)
        return;
    // Unlike advance, this may draw the phrase of the previous run. setIndex then emits nothing,
    // which does no harm to the status line, as SearchField signals statusTextChanged itself after
    // calling restart.
    setIndex(m_random(int(phrases().size())));
    m_timer.start();
}

void SearchMood::advance()
{
    const int count = int(phrases().size());
    int next = m_random(count);
    // A repeat moves on to the next phrase instead of drawing again, so one step takes exactly one
    // number from the random source. With three phrases and index 2 shown, a draw of 2 becomes (2
    // + 1) % 3 = 0, while 0 and 1 stand. The phrase after the current one is therefore twice as
    // likely as any other. With a single phrase the result is 0 again, and it simply stays.
    if (next == m_index)
        next = (next + 1) % count;
    setIndex(next);
}

void SearchMood::setIndex(int index)
{
    // An unchanged index emits nothing, so listeners do not redraw the same phrase.
    if (m_index == index)
        return;
    // Stored before the signal, because listeners read index() and phrase() while handling it. The
    // value must lie within phrases(), as phrase() looks it up without a check of its own.
    m_index = index;
    Q_EMIT indexChanged();
}
