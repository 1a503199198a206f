import QtQuick
import Korvala

// Sending feedback is not connected yet; the panel says so.
EmptyStateView {
    symbol: "bubble.left"
    title: "Обратная связь"
    description: "Экран интерфейса готов. Передача сообщений будет подключена к действующему сервису."
}
