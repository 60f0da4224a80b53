// The body of each side panel, registered by the app's wiring module; a panel without one is empty.
import type { ComponentType } from 'react';
import type { PanelId } from '../../document/store';

const panels = new Map<PanelId, ComponentType>();

export function registerPanel(id: PanelId, body: ComponentType): void {
  panels.set(id, body);
}

export function panelBody(id: PanelId): ComponentType | undefined {
  return panels.get(id);
}
