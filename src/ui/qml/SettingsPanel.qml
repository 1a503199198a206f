import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// The settings sheet: the supplier switches and credential inputs in five sections. The switches write
// straight to the preferences; inputs go to the settings state, which alone decides what is stored.
// Secrets are typed into masked inputs that the state empties after a save and never fills.
Item {
    id: root

    required property ContentView view

    Loader {
        anchors.fill: parent
        active: root.view.settings !== null
        sourceComponent: form
    }

    Component {
        id: form

        Flickable {
            id: flick

            readonly property SupplierSettings settings: root.view.settings
            readonly property SupplierPreferences prefs: settings.preferences
            // Each section is tinted with its supplier's own colour, as its name is drawn everywhere else.
            readonly property color euroAccent: root.view.supplierColor("AutoEuro")
            readonly property color piterAccent: root.view.supplierColor("Autopiter")
            readonly property color ligaAccent: root.view.supplierColor("Автолига")

            contentWidth: width
            contentHeight: sections.implicitHeight + 2 * Theme.groupedListTopInset
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollIndicator.vertical: ScrollIndicator {}

            ColumnLayout {
                id: sections

                x: Theme.groupedListMargin
                y: Theme.groupedListTopInset
                width: flick.width - 2 * Theme.groupedListMargin
                spacing: Theme.groupedSectionSpacing

                FormSection {
                    Layout.fillWidth: true
                    FormRow {
                        separator: false
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            text: flick.settings.topNote
                            color: Theme.secondaryLabel
                            font.pixelSize: Theme.caption
                            wrapMode: Text.Wrap
                        }
                    }
                }

                FormSection {
                    Layout.fillWidth: true
                    visible: flick.prefs.readWarning !== ""
                    FormRow {
                        separator: false
                        Text {
                            objectName: "settings-read-warning"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            text: flick.prefs.readWarning
                            color: Theme.red
                            font.pixelSize: Theme.footnote
                            wrapMode: Text.Wrap
                        }
                    }
                }

                FormSection {
                    Layout.fillWidth: true
                    visible: flick.prefs.writeError !== ""
                    FormRow {
                        separator: false
                        Text {
                            objectName: "switch-write-error"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            text: flick.prefs.writeError
                            color: Theme.red
                            font.pixelSize: Theme.footnote
                            wrapMode: Text.Wrap
                        }
                    }
                }

                FormSection {
                    Layout.fillWidth: true
                    header: "AutoEuro"
                    headerColor: flick.euroAccent

                    FormRow {
                        ToggleRow {
                            objectName: "use-autoeuro"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            label: "Использовать AutoEuro"
                            accent: flick.euroAccent
                            checked: flick.prefs.autoEuroEnabled
                            onToggled: checked => flick.prefs.autoEuroEnabled = checked
                        }
                    }
                    FormRow {
                        FormTextField {
                            objectName: "autoeuro-key"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            masked: true
                            placeholderText: "Новый API-ключ AutoEuro"
                            text: flick.settings.autoEuroKey
                            onTextEdited: flick.settings.autoEuroKey = text
                        }
                    }
                    FormRow {
                        separator: autoEuroStatus.visible
                        SaveButton {
                            objectName: "save-autoeuro"
                            text: "Сохранить AutoEuro"
                            accent: flick.euroAccent
                            hint: flick.settings.saveHint
                            enabled: !flick.settings.savingAutoEuro
                            onClicked: flick.settings.requestSaveAutoEuro()
                        }
                    }
                    FormRow {
                        id: autoEuroStatus

                        visible: flick.settings.autoEuroStatus.length > 0
                        separator: false
                        StatusRow {
                            objectName: "status-autoeuro"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            settings: flick.settings
                            status: flick.settings.autoEuroStatus
                        }
                    }
                }

                FormSection {
                    Layout.fillWidth: true
                    header: "Autopiter"
                    headerColor: flick.piterAccent

                    FormRow {
                        ToggleRow {
                            objectName: "use-autopiter"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            label: "Использовать Autopiter"
                            accent: flick.piterAccent
                            checked: flick.prefs.autopiterEnabled
                            onToggled: checked => flick.prefs.autopiterEnabled = checked
                        }
                    }
                    FormRow {
                        FormTextField {
                            objectName: "autopiter-user"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            placeholderText: "User ID"
                            text: flick.settings.autopiterUser
                            onTextEdited: flick.settings.autopiterUser = text
                        }
                    }
                    FormRow {
                        FormTextField {
                            objectName: "autopiter-password"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            masked: true
                            placeholderText: "Новый пароль"
                            text: flick.settings.autopiterPassword
                            onTextEdited: flick.settings.autopiterPassword = text
                        }
                    }
                    FormRow {
                        separator: autopiterStatus.visible
                        SaveButton {
                            objectName: "save-autopiter"
                            text: "Сохранить Autopiter"
                            accent: flick.piterAccent
                            hint: flick.settings.saveHint
                            enabled: !flick.settings.savingAutopiter
                            onClicked: flick.settings.requestSaveAutopiter()
                        }
                    }
                    FormRow {
                        id: autopiterStatus

                        visible: flick.settings.autopiterStatus.length > 0
                        separator: false
                        StatusRow {
                            objectName: "status-autopiter"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            settings: flick.settings
                            status: flick.settings.autopiterStatus
                        }
                    }
                }

                FormSection {
                    Layout.fillWidth: true
                    header: "Автолига (портал)"
                    headerColor: flick.ligaAccent
                    headerItalic: true

                    FormRow {
                        ToggleRow {
                            objectName: "use-autoliga"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            label: "Использовать Автолигу"
                            italic: true
                            accent: flick.ligaAccent
                            checked: flick.prefs.autoligaEnabled
                            onToggled: checked => flick.prefs.autoligaEnabled = checked
                        }
                    }
                    FormRow {
                        FormTextField {
                            objectName: "autoliga-login"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            placeholderText: "Логин портала"
                            text: flick.settings.autoligaLogin
                            onTextEdited: flick.settings.autoligaLogin = text
                        }
                    }
                    FormRow {
                        FormTextField {
                            objectName: "autoliga-password"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            masked: true
                            placeholderText: "Новый пароль портала"
                            text: flick.settings.autoligaPassword
                            onTextEdited: flick.settings.autoligaPassword = text
                        }
                    }
                    FormRow {
                        separator: autoligaStatus.visible
                        SaveButton {
                            objectName: "save-autoliga"
                            text: "Сохранить Автолигу"
                            italic: true
                            accent: flick.ligaAccent
                            hint: flick.settings.saveHint
                            enabled: !flick.settings.savingAutoliga
                            onClicked: flick.settings.requestSaveAutoliga()
                        }
                    }
                    FormRow {
                        id: autoligaStatus

                        visible: flick.settings.autoligaStatus.length > 0
                        separator: false
                        StatusRow {
                            objectName: "status-autoliga"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            settings: flick.settings
                            status: flick.settings.autoligaStatus
                        }
                    }
                }

                FormSection {
                    Layout.fillWidth: true
                    FormRow {
                        separator: false
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            text: flick.settings.bottomNote
                            color: Theme.secondaryLabel
                            font.pixelSize: Theme.caption
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
}
