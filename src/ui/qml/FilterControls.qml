import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvala

// Which supplier, the risk priority and its reset, the risk switch, slider and threshold. Two lines in
// portrait, one in landscape. Every tap here also takes the keyboard away.
Item {
    id: controls

    required property ContentView view
    property bool landscape: false

    // The buttons' reach under their plates makes the gap under the lines.
    implicitHeight: landscape ? wideLine.implicitHeight : portraitLines.implicitHeight

    function dismissKeyboard() {
        view.field.focused = false
    }

    TapHandler {
        onTapped: controls.dismissKeyboard()
    }

    component TintedButton: AbstractButton {
        id: tinted

        property string symbol
        property real textSize: Theme.caption2
        property bool italic: false
        property color tint: Theme.accent
        // The plate is drawn at its own size; the button around it takes taps a fingertip wide and high.
        readonly property real reachX: Math.max(0, (Theme.minimumTapSize - implicitContentWidth) / 2
                                                   - Theme.tintedButtonHorizontalPadding)
        readonly property real reachY: Math.max(0, (Theme.minimumTapSize - implicitContentHeight) / 2
                                                   - Theme.tintedButtonVerticalPadding)

        leftInset: reachX
        rightInset: reachX
        topInset: reachY
        bottomInset: reachY
        leftPadding: Theme.tintedButtonHorizontalPadding + reachX
        rightPadding: Theme.tintedButtonHorizontalPadding + reachX
        topPadding: Theme.tintedButtonVerticalPadding + reachY
        bottomPadding: Theme.tintedButtonVerticalPadding + reachY
        Accessible.role: Accessible.Button

        contentItem: RowLayout {
            spacing: Theme.gapSmall
            opacity: tinted.down ? Theme.pressedPlateOpacity : 1
            SymbolIcon {
                visible: tinted.symbol.length > 0
                symbol: tinted.symbol
                size: tinted.textSize + Theme.tintedButtonSymbolGrowth
                color: tinted.tint
            }
            Text {
                Layout.fillWidth: true
                visible: tinted.text.length > 0
                text: tinted.text
                color: tinted.tint
                font.pixelSize: tinted.textSize
                font.weight: Theme.medium
                font.italic: tinted.italic
                maximumLineCount: 1
                elide: Text.ElideRight
                Accessible.ignored: true
            }
        }
        background: Rectangle {
            radius: Theme.tintedButtonRadius
            color: Theme.withAlpha(tinted.tint, Theme.tintedFillOpacity)
        }
    }

    component SupplierButton: TintedButton {
        id: supplierButton

        symbol: "line.3.horizontal.decrease"
        text: controls.view.filters.selectedSupplier
        textSize: Theme.footnote
        italic: controls.view.supplierItalic(controls.view.filters.selectedSupplier)
        Accessible.name: "Фильтр поставщиков"
        onClicked: {
            controls.dismissKeyboard()
            controls.view.filters.supplierMenuPresented = true
        }

        SupplierMenu {
            view: controls.view
            anchorShown: supplierButton.visible
            y: supplierButton.height + Theme.popoverGap
        }
    }

    component SortControls: RowLayout {
        spacing: Theme.gapSmall

        TintedButton {
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            symbol: "arrow.up.arrow.down"
            text: controls.view.filters.riskSortTitle
            Accessible.name: "Риск: добавить приоритет или сменить направление"
            onClicked: {
                controls.dismissKeyboard()
                controls.view.filters.toggleRiskSortRule()
            }
        }
        TintedButton {
            visible: controls.view.filters.hasSortRules
            symbol: "arrow.counterclockwise"
            Accessible.name: "Сбросить приоритеты сортировки"
            onClicked: {
                controls.dismissKeyboard()
                controls.view.filters.resetSortRules()
            }
        }
    }

    component RiskSwitch: AbstractButton {
        id: riskSwitch

        text: "Риск"
        topPadding: Math.max(Theme.riskSwitchVerticalPadding, (Theme.minimumTapSize - implicitContentHeight) / 2)
        bottomPadding: topPadding
        Accessible.role: Accessible.CheckBox
        Accessible.checkable: true
        Accessible.checked: controls.view.filters.hideHighRisk
        Accessible.name: "Скрывать высокий риск отказа"
        onClicked: {
            controls.dismissKeyboard()
            controls.view.filters.toggleHideHighRisk()
        }

        contentItem: RowLayout {
            spacing: Theme.riskSwitchSpacing
            opacity: riskSwitch.down ? Theme.pressedPlateOpacity : 1
            SymbolIcon {
                symbol: controls.view.filters.hideHighRisk ? "checkmark.square.fill" : "square"
                size: Theme.checkboxSymbol
                color: Theme.label
            }
            Text {
                text: riskSwitch.text
                color: Theme.label
                font.pixelSize: Theme.caption
                font.weight: Theme.medium
                Accessible.ignored: true
            }
        }
        background: Item {}
    }

    component RiskSlider: Slider {
        id: slider

        from: 0
        to: 100
        stepSize: 1
        snapMode: Slider.SnapAlways
        // The knob and track are drawn in the middle of a fingertip's height.
        implicitHeight: Theme.minimumTapSize
        value: controls.view.filters.riskSliderPosition
        Accessible.name: "Порог риска отказа"
        onMoved: {
            controls.dismissKeyboard()
            controls.view.filters.riskSliderPosition = value
        }

        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: Theme.sliderTrackHeight
            radius: height / 2
            color: Theme.fill

            // The slider stays usable with the risk switch off, but shows that it filters nothing then.
            Rectangle {
                width: slider.visualPosition * (parent.width - Theme.sliderKnob) + Theme.sliderKnob / 2
                height: parent.height
                radius: height / 2
                color: controls.view.filters.hideHighRisk ? Theme.accent : Theme.tertiaryLabel
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            implicitWidth: Theme.sliderKnob
            implicitHeight: Theme.sliderKnob
            radius: Theme.sliderKnob / 2
            color: Theme.knob
            border.width: Theme.knobBorderWidth
            border.color: Theme.sliderKnobBorder
        }
    }

    component Threshold: Text {
        text: controls.view.filters.riskThresholdText
        color: controls.view.filters.hideHighRisk ? Theme.label : Theme.secondaryLabel
        font.pixelSize: Theme.caption
        horizontalAlignment: Text.AlignRight
        Accessible.name: "Порог риска " + text
    }

    ColumnLayout {
        id: portraitLines

        visible: !controls.landscape
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: Theme.screenMargin
        anchors.rightMargin: Theme.screenMargin
        // The lines' buttons reach past their plates, which leaves the gap between the lines.
        spacing: 0

        RowLayout {
            spacing: Theme.gap
            SupplierButton {
                Layout.maximumWidth: Theme.supplierButtonMaximumWidth
            }
            SortControls {}
            Item {
                Layout.fillWidth: true
            }
        }
        RowLayout {
            spacing: Theme.gap
            RiskSwitch {}
            RiskSlider {
                Layout.fillWidth: true
            }
            Threshold {
                Layout.minimumWidth: Theme.thresholdMinimumWidth
            }
        }
    }

    RowLayout {
        id: wideLine

        visible: controls.landscape
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: Theme.screenMargin
        anchors.rightMargin: Theme.screenMargin
        spacing: Theme.gap

        SupplierButton {
            Layout.preferredWidth: Theme.wideSupplierButtonWidth
        }
        SortControls {
            Layout.preferredWidth: Theme.wideSortControlsWidth
        }
        RiskSwitch {}
        RiskSlider {
            Layout.preferredWidth: Theme.wideSliderWidth
        }
        Threshold {
            Layout.minimumWidth: Theme.thresholdMinimumWidth
        }
        Item {
            Layout.fillWidth: true
        }
    }
}
