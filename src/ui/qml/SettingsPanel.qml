import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// The settings sheet: a note, the settings file's troubles, a section per supplier with its switch and
// credential inputs, and a closing note. The switches write straight to the preferences; inputs go to the
// settings state, which alone decides what is stored. Secrets are typed into masked inputs that the state empties after a save and never fills.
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

                // One section per supplier, in the order of the supplier table.
                Repeater {
                    model: flick.settings

                    FormSection {
                        id: section

                        required property int index
                        required property string supplierId
                        required property string title
                        required property string accent
                        required property string accentDark
                        readonly property color tint: Theme.pick(accent, accentDark)
                        required property bool italic
                        required property string switchLabel
                        required property bool switchedOn
                        required property var fields
                        required property var inputs
                        required property string saveTitle
                        required property bool saving
                        required property string status

                        Layout.fillWidth: true
                        header: title
                        // Each section is tinted with its supplier's own colour.
                        headerColor: tint
                        headerItalic: italic

                        FormRow {
                            ToggleRow {
                                objectName: "use-" + section.supplierId
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                label: section.switchLabel
                                italic: section.italic
                                accent: section.tint
                                checked: section.switchedOn
                                onToggled: checked => flick.prefs.setEnabledById(section.supplierId, checked)
                            }
                        }
                        Repeater {
                            model: section.fields

                            FormRow {
                                id: fieldRow

                                required property var modelData
                                required property int index

                                // As tall as the row, so that a tap anywhere on the row reaches the input.
                                FormTextField {
                                    objectName: fieldRow.modelData.name
                                    anchors.fill: parent
                                    anchors.topMargin: -fieldRow.verticalPadding
                                    anchors.bottomMargin: -fieldRow.verticalPadding
                                    label: fieldRow.modelData.title
                                    masked: fieldRow.modelData.masked
                                    placeholderText: fieldRow.modelData.placeholder
                                    text: section.inputs[fieldRow.index]
                                    onTextEdited: flick.settings.setInputAt(section.index, fieldRow.index, text)
                                }
                            }
                        }
                        FormRow {
                            separator: statusRow.visible
                            SaveButton {
                                objectName: "save-" + section.supplierId
                                text: section.saveTitle
                                italic: section.italic
                                accent: section.tint
                                hint: flick.settings.saveHint
                                enabled: !section.saving
                                onClicked: flick.settings.requestSaveAt(section.index)
                            }
                        }
                        FormRow {
                            id: statusRow

                            visible: section.status.length > 0
                            separator: false
                            StatusRow {
                                objectName: "status-" + section.supplierId
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                settings: flick.settings
                                status: section.status
                            }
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
