// The running product version and the product's web site (a deployment setting).
export const APP_VERSION = '0.13.1';
export const PRODUCT_SITE = 'https://scriptor.app/';
