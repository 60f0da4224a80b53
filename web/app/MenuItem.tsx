// One entry of the side menu.
import type { LucideIcon } from 'lucide-react';

export interface MenuItemProps {
  icon: LucideIcon;
  label: string;
  count?: number;
  active?: boolean;
  onClick: () => void;
  hint?: string;
}

export function MenuItem({ icon: Icon, label, count, active, onClick, hint }: MenuItemProps) {
  return (
    <button type="button" className={active ? 'menu-item active' : 'menu-item'} aria-pressed={active} title={hint} onClick={onClick}>
      <Icon size={16} aria-hidden />
      <span className="menu-item-label">{label}</span>
      {count !== undefined && <span className="menu-item-count">{count}</span>}
    </button>
  );
}
